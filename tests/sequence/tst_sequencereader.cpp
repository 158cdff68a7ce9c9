/*
 * Checks the path from a sequence link, a saved file or a line of notation to figures with a
 * spoken call, a drawing script and a picture. Single figures go through readFigure() and are
 * drawn, so that the call and the drawing are held against the same notation. Links and files go
 * through readLink() and readFile(), which yield the sequence text and its descriptive fields, and
 * buildPattern() then turns that text into steps. The remaining tests cover joins between
 * neighbouring figures and the exact wording of the errors. The tests share no state; each builds
 * its input from literals or from the table of known sequences.
 */
#include "aresti/figurescript.h"
#include "knownsequences.h"
#include "sequence/notation.h"
#include "sequence/sequencepattern.h"
#include "sequence/sequencesource.h"

#include <QtTest>

using namespace vantoro;
using namespace vantoro::sequence;

// Qt Test runs the private slots in the order declared. A slot ending in _data fills a table
// first, and the slot of the same name without the ending then runs once per row.
class TestSequenceReader : public QObject
{
    Q_OBJECT

private slots:
    void baseFigures_data();
    void baseFigures();
    void drawingInstructionsAreNoFigures();
    void linkFields();
    void olderLinkAndSavedFile_data();
    void olderLinkAndSavedFile();
    void knownSequences_data();
    void knownSequences();
    void joinsAreChecked();
    void badInput_data();
    void badInput();
};

namespace {

/// Roll, snap and spin marks of a drawing.
int rollMarks(const aresti::Drawing &d)
{
    // Each mark matches at most one kind, so the bool adds 0 or 1. A hesitation roll is one mark
    // however many points it has: "44" gives 1, while "2b24" gives 2, one for each line of the
    // humpty.
    int n = 0;
    for (const aresti::Mark &m : d.marks) {
        n += m.kind == aresti::Mark::Kind::Roll || m.kind == aresti::Mark::Kind::PartRoll ||
             m.kind == aresti::Mark::Kind::Snap || m.kind == aresti::Mark::Kind::Spin;
    }
    return n;
}

// The URL alphabet uses '-' and '_' instead of '+' and '/', and the '=' padding is dropped, so the
// result can stand in an address's query without further escaping.
QString base64url(const QByteArray &bytes)
{
    return QString::fromLatin1(
        bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

} // namespace

// Each row is one figure in the shortest notation that shows its family. A leading or trailing '-'
// means inverted entry or exit; a plain 1 is a full roll, 2 a half and 4 a quarter, and two digits
// such as 24 are a roll with points.
void TestSequenceReader::baseFigures_data()
{
    QTest::addColumn<QString>("notation");
    QTest::addColumn<QString>("call");
    QTest::addColumn<bool>("endsInverted");
    // Relative to the entry, which the drawing always starts at heading 0.
    QTest::addColumn<int>("endHeading"); // 0: on with the entry, 180: turned round
    QTest::addColumn<int>("marks");

    // Lines
    QTest::newRow("d") << "d2-"
                       << "45 up line, half roll, inverted exit" << true << 0 << 1;
    // The half roll cancels the inverted entry, so the figure ends upright and has no trailing
    // '-'.
    QTest::newRow("id") << "-id2"
                        << "45 down line, inverted entry, half roll" << false << 0 << 1;
    QTest::newRow("v") << "v44"
                       << "Vertical up line, four point roll" << false << 0 << 1;
    QTest::newRow("iv") << "iv1"
                        << "Vertical down line, roll" << false << 0 << 1;
    QTest::newRow("z") << "z1"
                       << "Figure Z, roll" << false << 0 << 1;
    // Teeth
    QTest::newRow("t") << "2t"
                       << "Tooth, half roll on the 45 up" << false << 180 << 1;
    QTest::newRow("k") << "k2"
                       << "Shark tooth, half roll on the 45 down" << false << 180 << 1;
    QTest::newRow("zt") << "24zt2"
                        << "Z tooth, two point half roll on the 45 up, half roll down" << false << 0 << 2;
    QTest::newRow("kz") << "2kz-"
                        << "Shark Z, half roll up, inverted exit" << true << 0 << 1;
    // Loops
    QTest::newRow("a") << "2a"
                       << "Split S, half roll" << false << 180 << 1;
    QTest::newRow("m") << "m2"
                       << "Immelmann, half roll on top" << false << 180 << 1;
    QTest::newRow("o") << "o1"
                       << "Loop, roll on top" << false << 0 << 1;
    QTest::newRow("io") << "-io-"
                        << "Inverted loop, inverted entry, inverted exit" << true << 0 << 0;
    // "qo" and the "qq" row below carry no rolls, so the corners of a loop must not show up as
    // marks.
    QTest::newRow("qo") << "qo"
                        << "Square loop" << false << 0 << 0;
    QTest::newRow("dq") << "1dq1"
                        << "Diamond loop, roll on the first side, roll on the fourth side" << false << 0 << 2;
    QTest::newRow("qq") << "qq"
                        << "Eight sided loop" << false << 0 << 0;
    // Cubans, goldfish, P, Q and Y loops
    QTest::newRow("c") << "c2"
                       << "Half Cuban, half roll down" << false << 180 << 1;
    QTest::newRow("rc") << "2rc"
                        << "Reverse half Cuban, half roll up" << false << 180 << 1;
    QTest::newRow("cc") << "cc"
                        << "Cuban eight" << false << 0 << 0;
    QTest::newRow("rcc") << "-rcc-"
                         << "Reverse Cuban eight, inverted entry, inverted exit" << true << 0 << 0;
    QTest::newRow("g") << "2g"
                       << "Goldfish, half roll on the first 45 up" << false << 180 << 1;
    QTest::newRow("p") << "p(2)"
                       << "Figure P, half roll on top" << false << 180 << 1;
    QTest::newRow("rp") << "rp2-"
                        << "Reverse figure P, half roll after the loop, inverted exit" << true << 0 << 1;
    QTest::newRow("q") << "q"
                       << "Figure Q" << false << 0 << 0;
    QTest::newRow("rq") << "-2rq"
                        << "Reverse figure Q, inverted entry, half roll on the 45 up" << false << 0 << 1;
    QTest::newRow("y") << "y2"
                       << "Keyhole, half roll down" << false << 180 << 1;
    QTest::newRow("ry") << "ry"
                        << "Reverse keyhole" << false << 0 << 0;
    // Humpties, hammerheads, tailslides
    QTest::newRow("b") << "2b24"
                       << "Humpty, half roll up, two point half roll down" << false << 0 << 2;
    QTest::newRow("pb") << "pb2"
                        << "Push humpty, half roll down" << false << 180 << 1;
    QTest::newRow("ib") << "-ib"
                        << "Inverted humpty, inverted entry" << false << 180 << 0;
    QTest::newRow("bb") << "2bb"
                        << "Double humpty, half roll up" << false << 180 << 1;
    QTest::newRow("db") << "2db"
                        << "Diagonal humpty, half roll on the 45 up" << false << 180 << 1;
    // Two separate quarter rolls, one on each vertical line, make two marks even though together
    // they add up to half a roll.
    QTest::newRow("quarter rolls up and down")
        << "4h4"
        << "Hammerhead, quarter roll up, quarter roll down" << false << 180 << 2;
    QTest::newRow("dh") << "dh"
                        << "Hammerhead from a 45" << false << 180 << 0;
    QTest::newRow("hd") << "hd"
                        << "Hammerhead to a 45" << false << 180 << 0;
    QTest::newRow("dhd") << "dhd"
                         << "Hammerhead on 45 lines" << false << 180 << 0;
    QTest::newRow("ta") << "ta"
                        << "Tailslide" << false << 0 << 0;
    // Without any roll this tailslide ends turned round, while the plain "ta" above goes on with
    // the entry heading.
    QTest::newRow("ita") << "ita-"
                         << "Tailslide, wheels up, inverted exit" << true << 180 << 0;
    // N, bow, double goldfish
    QTest::newRow("n") << "2n(24)1"
                       << "Figure N, half roll up, two point half roll on 45 down, roll up" << false << 0
                       << 3;
    QTest::newRow("pn") << "pn"
                        << "Push figure N" << false << 0 << 0;
    QTest::newRow("w") << "w"
                       << "Bow" << false << 0 << 0;
    QTest::newRow("gg") << "gg"
                        << "Double goldfish" << false << 0 << 0;
    // Spins, snaps, rolls alone
    QTest::newRow("s") << "6s"
                       << "Spin, one and a half turns" << false << 180 << 1;
    QTest::newRow("is") << "-iv1is"
                        << "Inverted spin, one turn, inverted entry" << false << 180 << 1;
    QTest::newRow("f") << "2f-"
                       << "Half snap, inverted exit" << true << 0 << 1;
    QTest::newRow("if, opposite") << "-2if,2-"
                                  << "Half outside snap and half roll opposite, inverted entry, inverted exit"
                                  << true << 0 << 2;
    // Digits with no figure letters are rolls on a level line.
    QTest::newRow("hesitations") << "44"
                                 << "Four point roll" << false << 0 << 1;
    // Rolling turns
    QTest::newRow("j") << "2j15-"
                       << "Rolling half turn, one and a half rolls inside, inverted exit" << true << 180 << 2;
    QTest::newRow("jo") << "4jo1"
                        << "Rolling full turn, one roll outside" << false << 0 << 1;
    QTest::newRow("jio") << "4jio2"
                         << "Rolling full turn, two rolls alternating" << false << 0 << 2;
    // A call too long to say before the figure: the family, and what it flies counted.
    QTest::newRow("long call")
        << "7s,2ibb(34,3if)8,2"
        << "Spin, one and three quarter turns, then inverted double humpty, four rolls, one snap" << false
        << 0 << 6;
    // Figures outside the catalogue
    QTest::newRow("clover") << "oj"
                            << "Clover leaf" << false << 0 << 0;
    QTest::newRow("barrel") << "mj"
                            << "Half barrel roll up" << false << 180 << 1;
}

// Runs one row: reads the notation, checks the figure's own fields, then draws its script and
// checks that the drawing agrees with them.
void TestSequenceReader::baseFigures()
{
    QFETCH(QString, notation);
    QFETCH(QString, call);
    QFETCH(bool, endsInverted);
    QFETCH(int, endHeading);
    QFETCH(int, marks);
    SequenceFigure figure;
    QString error;
    // A failed check returns from the slot, so the lines below can rely on a figure that was read.
    QVERIFY2(readFigure(notation, &figure, &error), qPrintable(error));
    QCOMPARE(figure.call, call);
    // The expected entry comes from the notation itself, so the table needs no column for it.
    QCOMPARE(figure.entryInverted, notation.startsWith(QLatin1Char('-')));
    QCOMPARE(figure.exitInverted, endsInverted);
    // Any figure must get a plausible flying time; the test fixes only the range, 5 to 30 seconds
    // with both ends included.
    QVERIFY(figure.seconds >= 5 && figure.seconds <= 30);

    // The picture flies what the notation says: its entry and exit, its
    // heading, and one mark for each roll, snap and spin.
    aresti::Drawing drawing;
    QVERIFY2(aresti::FigureScript::draw(figure.script, &drawing, &error), qPrintable(error));
    // The drawing stores upright and the figure stores inverted, so the two flags must be
    // opposites.
    QCOMPARE(drawing.start.upright, !figure.entryInverted);
    QCOMPARE(drawing.end.upright, !endsInverted);
    QCOMPARE(drawing.start.heading, 0);
    QCOMPARE(drawing.end.heading, endHeading);
    QCOMPARE(rollMarks(drawing), marks);
}

// Sizes, moves, comments and line styles may stand between figures or be mixed into them. They
// must neither count as figures nor change the call.
void TestSequenceReader::drawingInstructionsAreNoFigures()
{
    const ReadResult read = readLine(QStringLiteral(
        "ed \"@A\" 5% (-3,6) [0,26] 2> ^ / // ~ \"a comment with blanks\" eja -4% /d'1 `2b.''24.'+` 12%"));
    // A quoted comment contains blanks, so splitting the line at blanks alone would break it into
    // pieces and give wrong figures.
    QVERIFY2(read.ok, qPrintable(read.error));
    QCOMPARE(read.figures.size(), 2);
    // The notation keeps its drawing marks as written, while the call is the same as for a plain
    // "d1".
    QCOMPARE(read.figures.at(0).notation, QStringLiteral("/d'1"));
    QCOMPARE(read.figures.at(0).call, QStringLiteral("45 up line, roll"));
    // Figures are numbered by their place among the figures, not among the tokens: this one is 2
    // although many instructions stand before it.
    QCOMPARE(read.figures.at(1).number, 2);
    QCOMPARE(read.figures.at(1).call, QStringLiteral("Humpty, half roll up, two point half roll down"));
    // Rolls on one line: "," turns the other way, ";" the same way.
    SequenceFigure f;
    // The 1 gives "R". The 2 after ',' reverses it to "-R1/2", and the 2 after ';' keeps that
    // direction, so "-R1/2" follows again. The exit is inverted because the two halves cancel and
    // the half Cuban has no roll on its way down, unlike "c2". The error pointer may be null here.
    QVERIFY(readFigure(QStringLiteral("1,2;2c-"), &f, nullptr));
    QVERIFY2(f.script.contains(QStringLiteral("R -R1/2 -R1/2")), qPrintable(f.script));
}

void TestSequenceReader::linkFields()
{
    // Row 1 is Sportsman; the values compared below belong to that link, so reordering the table
    // breaks this test.
    const SourceResult read = readLink(QString::fromLatin1(test::ImacKnowns2025[1].link));
    QVERIFY2(read.ok, qPrintable(read.error));
    QCOMPARE(read.source.category, QStringLiteral("Sportsman"));
    QCOMPARE(read.source.location, QStringLiteral("2025 Known"));
    QCOMPARE(read.source.klass, QStringLiteral("powered"));
    QCOMPARE(read.source.program, QStringLiteral("Known"));
    QCOMPARE(read.source.rules, QStringLiteral("IMAC"));
    // Bytes above the field markers stand for a character written twice.
    QCOMPARE(read.source.text,
             QStringLiteral("/d'1 5% 2a,f (-3,6) 4h4^> p(2)...' dq 4% 2b.''1.''+``` (-13,0) 3% ~2g~ (2,0) 3% "
                            "iv```6s.....'' 22y````1.. (-3,0) 8% `24'zt`8''"));
    // The name runs rules, location, program, category. The location already ends in "Known", so
    // the program of the same name is not said a second time.
    QCOMPARE(read.source.defaultName(), QStringLiteral("IMAC 2025 Known Sportsman"));

    // The escape byte: the byte after 255 is taken as it is.
    QByteArray fields;
    // Builds a link's bytes by hand: 132 opens the category field and 141 the sequence text, each
    // running up to the next marker.
    fields += char(132);
    fields += "Basic";
    fields += char(141);
    fields += "2b";
    fields += char(255);
    fields += char(174); // would otherwise be ".."
    // A doubled character is its own code plus 128: '2' is 50, so 178 reads as "22". In the same
    // way 174 is 128 plus 46, the code of '.'.
    fields += char(178); // "22"
    const SourceResult escaped = readLink(QStringLiteral("https://openaero.net/?s=") + base64url(fields));
    QVERIFY2(escaped.ok, qPrintable(escaped.error));
    // The escaped 174 comes out as the Latin-1 character of that code, U+00AE, and the byte after
    // it is read as a doubled character again.
    QCOMPARE(escaped.source.text, QStringLiteral("2b\u00ae22"));
    // With only the category set, the name is that word alone, with no blanks left over from the
    // empty fields.
    QCOMPARE(escaped.source.defaultName(), QStringLiteral("Basic"));
}

// Both rows hold the same sequence. The second adds an XML declaration and empty elements closed
// in place, which must not disturb the fields around them.
void TestSequenceReader::olderLinkAndSavedFile_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::newRow("end tags") << QByteArray("<sequence><rules>IMAC</rules><category>Basic</category>"
                                            "<location>Club</location><program>Known</program>"
                                            "<sequence_text>2a 1 c2</sequence_text></sequence>");
    QTest::newRow("empty end tags, declaration")
        << QByteArray("<?xml version=\"1.0\"?>\n<sequence><rules>IMAC</rules><category>Basic</category>"
                      "<location>Club</location><program>Known</program><notes/>"
                      "<sequence_text>2a 1 c2</sequence_text><logo/></sequence>");
}

// Feeds the same XML through every accepted wrapping and expects one result, so a change to how
// one form is detected shows up against the others.
void TestSequenceReader::olderLinkAndSavedFile()
{
    QFETCH(QByteArray, xml);
    // A saved file, older links holding the XML, URI-encoded inside or as the address's parameter.
    const SourceResult results[] = {
        readFile(xml), readLink(base64url(xml)), readLink(base64url(xml.toPercentEncoding())),
        readLink(QStringLiteral("https://openaero.net/?s=") + QString::fromLatin1(xml.toPercentEncoding()))};
    for (const SourceResult &r : results) {
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(r.source.text, QStringLiteral("2a 1 c2"));
        QCOMPARE(r.source.defaultName(), QStringLiteral("IMAC Club Known Basic"));
    }
    // A text file: its one line.
    const SourceResult text = readFile("\xEF\xBB\xBF\n  2a 1 c2\r\n\n");
    QVERIFY2(text.ok, qPrintable(text.error));
    QCOMPARE(text.source.text, QStringLiteral("2a 1 c2"));
    // Plain text carries no rules, category or location, so there is nothing to build a name from.
    QVERIFY(text.source.defaultName().isEmpty());
}

// One row per table entry, named after its category, so a new entry is tested without further
// code.
void TestSequenceReader::knownSequences_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<int>("figures");
    for (const test::KnownSequence &k : test::ImacKnowns2025)
        QTest::newRow(k.category) << QString::fromLatin1(k.link) << k.figures;
}

// Takes real sequences the whole way from link to finished steps, checking each step as well as
// the figure count.
void TestSequenceReader::knownSequences()
{
    QFETCH(QString, link);
    QFETCH(int, figures);
    const SourceResult source = readLink(link);
    QVERIFY2(source.ok, qPrintable(source.error));
    const PatternResult built = buildPattern(source.source.text);
    QVERIFY2(built.ok, qPrintable(built.error));
    QCOMPARE(built.steps.size(), figures);
    // Every join checked: each figure starts as the one before it ends.
    QVERIFY2(built.joinProblems.isEmpty(), qPrintable(built.joinProblems.join(QLatin1Char('\n'))));
    for (int i = 0; i < built.steps.size(); ++i) {
        const PatternStep &step = built.steps.at(i);
        QCOMPARE(step.figure.number, i + 1);
        // The bytes that open a PNG file. The hex escape ends at 'P', which is no hex digit, so
        // the literal is the byte 0x89 followed by "PNG".
        QVERIFY(step.picture.startsWith("\x89PNG"));
        QVERIFY(!step.figure.call.isEmpty());
        QVERIFY(!step.figure.call.contains(QLatin1Char('?')));
        aresti::FigureScript::Figure drawn;
        // The step's script is more than the figure's tokens: it must read back as a whole figure,
        // and tokensOf() must recover exactly what the reader produced.
        QVERIFY(aresti::FigureScript::read(step.script, &drawn));
        QCOMPARE(aresti::FigureScript::tokensOf(step.script), step.figure.script);
        // The first figure has no predecessor to join. For the others this repeats the join check
        // from the fields themselves, without relying on joinProblems.
        if (i > 0)
            QCOMPARE(step.figure.entryInverted, built.steps.at(i - 1).figure.exitInverted);
    }
}

// A bad join is reported beside the figures and does not make the read fail. "2b-" ends inverted
// and the "1" after it has no leading '-', so this one join is named; the other two fit.
void TestSequenceReader::joinsAreChecked()
{
    const ReadResult read = readLine(QStringLiteral("2a 2b- 1 c2"));
    QVERIFY2(read.ok, qPrintable(read.error));
    QCOMPARE(read.joinProblems,
             QStringList{QStringLiteral("figures 2 and 3 do not join: 2 ends inverted, 3 starts upright")});
}

// Each row breaks one rule and gives the message for it. Messages about a figure name its number
// and its notation, so that the user can find it in a long line.
void TestSequenceReader::badInput_data()
{
    QTest::addColumn<QString>("kind"); // line, file or link
    QTest::addColumn<QByteArray>("input");
    // Only the start of the message is compared, so a row may leave off a tail such as the column
    // number of an XML error.
    QTest::addColumn<QString>("error");

    QStringList many;
    // 100,000 digits with blanks between them make 199,999 characters, well over the limit of
    // 20,000.
    for (int i = 0; i < 100000; ++i)
        many << QStringLiteral("1");
    const QByteArray manyFigures = many.join(QLatin1Char(' ')).toLatin1();
    QStringList hundreds;
    // One more than the limit of 200. The line is only 401 characters long, so the length limit
    // cannot be what refuses it.
    for (int i = 0; i < 201; ++i)
        hundreds << QStringLiteral("1");

    QTest::newRow("empty file") << "file" << QByteArray("\n  \n") << "the file is empty";
    QTest::newRow("100,000 figures") << "line" << manyFigures
                                     << QStringLiteral("the sequence is longer than 20000 characters");
    QTest::newRow("more figures than a pattern takes")
        << "line" << hundreds.join(QLatin1Char(' ')).toLatin1() << "the sequence has more than 200 figures";
    QTest::newRow("unknown letters") << "line" << QByteArray("2a 1 2x3")
                                     << "figure 3, '2x3': 'x' is no base figure we know";
    QTest::newRow("no figure at all") << "line" << QByteArray("5% (3,0)") << "the sequence holds no figures";
    QTest::newRow("senseless roll digits")
        << "line" << QByteArray("2a b33") << "figure 2, 'b33': '33' is no roll: a hesitation roll";
    // The number reads as three eighths of a roll, which would leave the wings between level and
    // knife edge.
    QTest::newRow("eighths that make no quarter")
        << "line" << QByteArray("38") << "figure 1, '38': '38' is no roll";
    QTest::newRow("snap digits") << "line" << QByteArray("o 22f")
                                 << "figure 2, '22f': '22f': snaps and spins take one digit";
    // "c2" ends upright, so the trailing '-' contradicts the rolls. The mismatch is an error and
    // the exit is not quietly corrected.
    QTest::newRow("exit not as written") << "line" << QByteArray("2a 1 c2-")
                                         << "figure 3, 'c2-': the rolls written leave the aircraft upright";
    QTest::newRow("spin on a climb")
        << "line" << QByteArray("6sb")
        << "figure 1, '6sb': a spin starts a figure whose first line goes straight down";
    QTest::newRow("too many bracketed rolls")
        << "line" << QByteArray("b(1)(2)1") << "figure 1, 'b(1)(2)1': this figure takes at most 0 groups";
    // Characters are counted from 1 within the parameter: eight valid ones come first, so the
    // first '$' is character 9.
    QTest::newRow("s not base64") << "link" << QByteArray("https://openaero.net/?s=hEJhc2lj$$")
                                  << "the link's \"s\" parameter is not valid base64: '$' at character 9";
    QTest::newRow("s missing") << "link" << QByteArray("https://openaero.net/?q=1")
                               << "the link has no sequence (its \"s\" parameter is missing)";
    QTest::newRow("s of no fields") << "link" << QByteArray("aGVsbG8")
                                    << "the link's sequence does not start with a field";
    // The sequence_text element is still open when the outer end tag arrives, so the XML is
    // malformed even though its text could be seen.
    QTest::newRow(".seq not XML") << "file" << QByteArray("<sequence><sequence_text>2a</sequence>")
                                  << "the sequence is not readable XML (line 1, column";
    QTest::newRow(".seq without sequence text")
        << "file" << QByteArray("<sequence><category>Basic</category></sequence>")
        << "the sequence has no sequence text";
    QTest::newRow("XML of something else")
        << "file" << QByteArray("<html><body>2a</body></html>") << "the XML holds no <sequence> element";
    // One unbroken line of digits, so that size is what the message has to name.
    QTest::newRow("50 MB file") << "file" << QByteArray(50 * 1024 * 1024, '1')
                                << "the file is larger than 1024 KB";
    // Lines are counted from 1, and the line break at the end does not start another one.
    QTest::newRow("two lines") << "file" << QByteArray("2a 1\nc2\n")
                               << "the file holds more than one line of text (line 2)";
}

// Sends the input to the entry point that its kind names and compares the error that comes back.
void TestSequenceReader::badInput()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, input);
    QFETCH(QString, error);
    QString got;
    if (kind == QLatin1String("line")) {
        // Goes through buildPattern() and not readLine(), which also shows that the reader's
        // message is passed on unchanged.
        const PatternResult built = buildPattern(QString::fromLatin1(input));
        QVERIFY(!built.ok);
        // A failure yields no partial pattern: figures that were good before the bad one are not
        // handed out.
        QVERIFY(built.steps.isEmpty());
        got = built.error;
    } else {
        // Any kind other than "line" or "file" is read as a link, so a misspelt kind in the table
        // would end up here.
        const SourceResult read =
            kind == QLatin1String("file") ? readFile(input) : readLink(QString::fromLatin1(input));
        QVERIFY(!read.ok);
        got = read.error;
    }
    QVERIFY2(got.startsWith(error), qPrintable(got));
}

// The class with Q_OBJECT is defined in this .cpp, so the moc output has to be included after it,
// or the slots would have no meta-object code to link against.
QTEST_MAIN(TestSequenceReader)
#include "tst_sequencereader.moc"
