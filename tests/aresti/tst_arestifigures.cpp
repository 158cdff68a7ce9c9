/*
 * Checks that a string of figure tokens is flown, drawn and rendered as it should be, from the
 * tokens to the pixels. FigureScript::draw turns tokens into a Drawing with an end state, strokes
 * and marks; the first tests compare those values directly, and later ones hand the Drawing to
 * ArestiRenderer and measure the ink in the picture. Where a test has several cases, a function
 * ending in _data supplies the rows and its partner fetches them by column name. Scripts that must
 * be refused are judged by the text of the error. The tests share no state, so each can run alone.
 */
#include "aresti/arestirenderer.h"
#include "aresti/figurecatalog.h"
#include "aresti/figurescript.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QtTest>

using namespace vantoro::aresti;

namespace {
// cos 45 degrees: the run of a diagonal of length one.
constexpr double Diagonal = 0.70710678118654752440;
// Where a 45 degree corner of the default radius ends, along and across.
constexpr double Radius45 = 0.35 * Diagonal;

// Draws tokens that a test expects to be valid. A refusal is only logged, because QVERIFY returns
// without a value and so cannot be used in a function that returns a Drawing; the caller's own
// comparisons then have to fail on the result.
Drawing drawn(const QString &tokens)
{
    Drawing d;
    QString error;
    if (!FigureScript::draw(tokens, &d, &error))
        qWarning("%s: %s", qPrintable(tokens), qPrintable(error));
    return d;
}

/// The rectangle of pixels that are not fully transparent.
QRect inkBounds(const QImage &image)
{
    // The box starts as a null rectangle, and uniting a null rectangle with another gives the
    // other, so the first inked pixel becomes the whole box. A picture without ink returns the
    // null rectangle, for which isValid() is false; optionBesideTheFigure() relies on that.
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) != 0)
                box = box.united(QRect(x, y, 1, 1));
        }
    }
    return box;
}

} // namespace

// Qt Test calls the private slots as tests and pairs each with the slot of the same name plus
// _data. A renamed test therefore needs its _data function renamed with it, or it runs without
// rows and its QFETCH calls find nothing.
class TestArestiFigures : public QObject
{
    Q_OBJECT

private slots:
    // Where a token string leaves the aircraft: place, heading, attitude.
    void flightEnds_data()
    {
        QTest::addColumn<QString>("tokens");
        QTest::addColumn<QPointF>("position");
        QTest::addColumn<int>("heading");
        QTest::addColumn<bool>("upright");

        // The path starts at (0, 0) on heading 0, with x growing to the right and y upwards;
        // headings count anticlockwise, so 90 is straight up and 270 straight down. Without a
        // given radius a half loop or loop has radius 1, hence the height of 2 for P180, while the
        // 90 degree corner below uses 0.35.
        QTest::newRow("line") << "L2" << QPointF(2, 0) << 0 << true;
        QTest::newRow("loop ends where it began") << "P360" << QPointF(0, 0) << 0 << true;
        QTest::newRow("pulled half loop goes up") << "P180" << QPointF(0, 2) << 180 << false;
        QTest::newRow("pushed half loop goes down") << "N180" << QPointF(0, -2) << 180 << false;
        QTest::newRow("pull from inverted goes down") << "I P180" << QPointF(0, -2) << 180 << true;
        QTest::newRow("corner radius") << "P90" << QPointF(0.35, 0.35) << 90 << true;
        // A curve of 45 degrees with radius 2 runs 2 * sin 45 along and drops 2 - 2 * cos 45. Both
        // sine and cosine are the constant Diagonal here, which gives about (1.414, -0.586), and
        // pushing from heading 0 leaves the path on 315.
        QTest::newRow("given radius") << "N45:2" << QPointF(2 * Diagonal, -(2 - 2 * Diagonal)) << 315 << true;
        QTest::newRow("square loop closes")
            << "P90:0.5 P90:0.5 P90:0.5 P90:0.5" << QPointF(0, 0) << 0 << true;
        // A roll that is not joined to curves on both sides brings its own line of 0.5, whatever
        // its amount. One half roll therefore ends at x = 0.5, and two quarter rolls, though they
        // add up to the same attitude, end at x = 1.
        QTest::newRow("half roll") << "R1/2" << QPointF(0.5, 0) << 0 << false;
        QTest::newRow("two quarter rolls make a half") << "R1/4 R1/4" << QPointF(1, 0) << 0 << false;
        QTest::newRow("half roll in two points") << "R2x4" << QPointF(0.5, 0) << 0 << false;
        QTest::newRow("four point roll") << "R4x4" << QPointF(0.5, 0) << 0 << true;
        QTest::newRow("three quarters and a quarter") << "R3/4 R1/4" << QPointF(1, 0) << 0 << true;
        QTest::newRow("snap") << "S" << QPointF(0.5, 0) << 0 << true;
        QTest::newRow("three quarter snap and a quarter roll") << "S3/4 R1/4" << QPointF(1, 0) << 0 << true;
        QTest::newRow("one and a half snaps") << "S3/2" << QPointF(0.5, 0) << 0 << false;
        // Rolls are summed with their sign: three quarters one way and three quarters back leave
        // 0, so the end is upright. In the next row a full roll less a half leaves a half, so the
        // end is inverted.
        QTest::newRow("three quarters and three back") << "R3x4 -R3x4" << QPointF(1, 0) << 0 << true;
        QTest::newRow("roll and half roll opposite") << "R -R1/2" << QPointF(1, 0) << 0 << false;
        QTest::newRow("knife-edge half loop")
            << "P90:1 L1 R1/4 K180:0.5 R1/4" << QPointF(0, 2) << 270 << false;
        // The path climbs to (1, 1), the first quarter roll lifts it to (1, 1.5), the turn at the
        // top shifts it 0.3 to the right, and the second quarter roll brings it down to (1.3, 1).
        QTest::newRow("stall turn in knife-edge") << "P90:1 R1/4 H R1/4" << QPointF(1.3, 1) << 270 << true;
        // The yaw keeps the canopy facing the viewer: a second quarter roll the
        // same way then brings it back to where it was on the way up.
        QTest::newRow("stall turn in knife-edge, pulled out")
            << "P90:1 R1/4 H R1/4 P90:1" << QPointF(0.3, 0) << 180 << true;
        // The half loop ends at (0, 2) on heading 180, so the 0.5 line of the half roll runs to
        // the left and the end is at x = -0.5.
        QTest::newRow("immelmann") << "P180 R1/2" << QPointF(-0.5, 2) << 180 << true;
        // A roll between two curves is integrated in the loop: no line for it.
        QTest::newRow("half roll on the way up turns the loop")
            << "P90:1 R1/2 P90:1" << QPointF(2, 2) << 0 << false;
        QTest::newRow("unconfirmed rolls in a loop") << "P180 Q P180" << QPointF(0, 0) << 0 << true;
        QTest::newRow("half roll on a line between two curves")
            << "P90:1 L0.5 R1/2 P90:1" << QPointF(2, 3) << 0 << false;
        // Both vertical lines have length 1 and cancel: up from (1, 1) to (1, 2), 0.3 across, down
        // to (1.3, 1). The last pull leads to the left and down by its radius of 1, to (0.3, 0).
        QTest::newRow("stall turn") << "P90:1 L1 H L1 P90:1" << QPointF(0.3, 0) << 180 << true;
        // The spin itself takes no length in the drawing. After it the line falls from (0, 0) to
        // (0, -1) and the pull adds (1, -1), which gives (1, -2). With half a turn more, the same
        // pull leads to the left and ends at x = -1.
        QTest::newRow("spin keeps direction") << "Sp2 L1 P90:1" << QPointF(1, -2) << 0 << true;
        QTest::newRow("spin and a half reverses") << "Sp1.5 L1 P90:1" << QPointF(-1, -2) << 180 << true;
        QTest::newRow("spin and a spin the other way")
            << "Sp2 L1 -Sp2 L1 P90:1" << QPointF(1, -3) << 0 << true;
        QTest::newRow("flat turn") << "T" << QPointF(0, 0.6) << 180 << true;
        QTest::newRow("rolling circle comes back") << "O4" << QPointF(0, 0) << 0 << true;
        QTest::newRow("rolling circle, half rolls each way")
            << "O1/2,-1/2,1/2" << QPointF(0, 0) << 0 << false;
        QTest::newRow("rolling circle, roll and roll back") << "O1,-1" << QPointF(0, 0) << 0 << true;
        QTest::newRow("rolling circle, two points of four") << "O2x4" << QPointF(0, 0) << 0 << false;
        QTest::newRow("first heading")
            << "A315 L1 P45:1" << QPointF(Diagonal * 2, -Diagonal - (1 - Diagonal)) << 0 << true;
        QTest::newRow("flying left upright") << "A180 L1 P90:1" << QPointF(-2, 1) << 90 << true;
        // Across the box and back down: rolls the same way add up, rolls the
        // other way undo each other, as a pilot flies them.
        QTest::newRow("top hat across the box, quarter rolls opposite")
            << "P90:1 R1/4 X0.5 -R1/4 P90:1" << QPointF(-0.4 - 0.5 * Diagonal, 0.5 * Diagonal) << 180 << true;
        QTest::newRow("top hat across the box, three quarters and a quarter opposite")
            << "P90:1 R3/4 X0.5 -R1/4 N90:1" << QPointF(-0.4 - 0.5 * Diagonal, 0.5 * Diagonal) << 180
            << false;
        // Only the sense of the second quarter roll differs from the first top hat row, and with
        // it the side to which the last pull leads. There the radius of 1 is taken off x again;
        // here it is added, so x is 2 greater: 1.6 in place of -0.4, each less 0.5 * Diagonal.
        QTest::newRow("top hat across the box, quarter rolls the same way")
            << "P90:1 R1/4 X0.5 R1/4 P90:1" << QPointF(1.6 - 0.5 * Diagonal, 0.5 * Diagonal) << 0 << true;
        // The x of 3 is made up of the two lines of 1 and the 0.5 each of the quarter roll and the
        // unconfirmed rolls; the corner then adds Radius45. The attitude has to be named in the
        // token, since from knife-edge the rolls could end either way: badFigures_data() has the
        // bare Q refused.
        QTest::newRow("unconfirmed rolls out of knife-edge, upright")
            << "L1 R1/4 QU L1 N45" << QPointF(3 + Radius45, -(0.35 - Radius45)) << 315 << true;
        QTest::newRow("unconfirmed rolls out of knife-edge, inverted")
            << "L1 R1/4 QI L1 N45" << QPointF(3 + Radius45, 0.35 - Radius45) << 45 << false;
        // A tailslide pitches over: pulled out, it goes on the way it came.
        QTest::newRow("tailslide, wheels down") << "P90:1 L1 U L1 P90:1" << QPointF(2.3, 0) << 0 << true;
        // This row differs from the one above only in the side to which the path shifts at the
        // top: 0.3 to the left in place of 0.3 to the right. From x = 1 that gives 0.7 or 1.3, and
        // the pull out adds 1.
        QTest::newRow("tailslide, wheels up") << "P90:1 L1 UI L1 P90:1" << QPointF(1.7, 0) << 0 << true;
        QTest::newRow("back from across the box") << "L1 R1/4 Z L1" << QPointF(2.5, 0) << 0 << true;
        QTest::newRow("rolling quarter turn") << "C90/1" << QPointF(1, 0.45) << 0 << true;
        QTest::newRow("half turn") << "C180" << QPointF(0, 0.9) << 180 << true;
        QTest::newRow("rolling half turn, half a roll") << "C180/1/2" << QPointF(0, 0.9) << 180 << false;
        // One and three quarter turns and a quarter roll the same way make two whole turns, so the
        // figure leaves in the direction it came. The roll's line of 0.5 and the line of 1 lead
        // down to y = -1.5, and the pull takes off another 1.
        QTest::newRow("spin of one and three quarter turns")
            << "Sp1.75 R1/4 L1 P90:1" << QPointF(1, -2.5) << 0 << true;
    }

    void flightEnds()
    {
        QFETCH(QString, tokens);
        QFETCH(QPointF, position);
        QFETCH(int, heading);
        QFETCH(bool, upright);
        Drawing d;
        QString error;
        QVERIFY2(FigureScript::draw(tokens, &d, &error), qPrintable(error));
        // The tolerance is absolute because many expected coordinates are 0, where a relative
        // comparison would reject the tiny remainder that sums of sines and cosines leave. A loop
        // that ends at 1e-16 instead of 0 has to pass.
        QVERIFY2(
            std::abs(d.end.position.x() - position.x()) < 1e-9 &&
                std::abs(d.end.position.y() - position.y()) < 1e-9,
            qPrintable(QStringLiteral("ends at %1, %2").arg(d.end.position.x()).arg(d.end.position.y())));
        QCOMPARE(d.end.heading, heading);
        QCOMPARE(d.end.upright, upright);
    }

    // Every knife-edge curve has its bar; "KE" is written once for each stretch
    // of knife-edge flight, however many curves and rolls it holds.
    void knifeEdgeNamedOncePerStretch_data()
    {
        QTest::addColumn<QString>("tokens");
        QTest::addColumn<int>("bars");
        QTest::addColumn<int>("named");
        QTest::newRow("one curve") << "P90:1 R1/4 K180:0.5 R1/4" << 1 << 1;
        // The half rolls lead from one knife-edge attitude straight into the other, so the stretch
        // is never left and the five curves share one name. In the next row the aircraft rolls
        // level for a line between its two curves, which starts a second stretch and needs a
        // second name.
        QTest::newRow("loop with half rolls at the corners")
            << "P45 R1/4 L0.6 K45 R1/2 K45 L0.6 K45 R1/2 K45 L0.6 K45 -R1/4" << 5 << 1;
        QTest::newRow("two stretches") << "R1/4 K90 -R1/4 L1 R1/4 J90 -R1/4" << 2 << 2;
    }
    void knifeEdgeNamedOncePerStretch()
    {
        QFETCH(QString, tokens);
        QFETCH(int, bars);
        QFETCH(int, named);
        int gotBars = 0, gotNamed = 0;
        // The loop runs over a member of the returned Drawing, which keeps that whole Drawing
        // alive until the loop ends. Calling a function that returned a reference into the Drawing
        // here would leave it dangling.
        for (const Mark &m : drawn(tokens).marks) {
            if (m.kind == Mark::Kind::KnifeEdge) {
                ++gotBars;
                gotNamed += m.label == QLatin1String("KE");
            }
        }
        QCOMPARE(gotBars, bars);
        QCOMPARE(gotNamed, named);
    }

    // Upright lines and pulls are solid, inverted lines and pushes dashed.
    void lineStyles_data()
    {
        QTest::addColumn<QString>("tokens");
        QTest::addColumn<QString>("styles"); // s solid, d dashed, g ground, one per stroke

        QTest::newRow("upright line") << "L1"
                                      << "s";
        // Neighbouring pieces in the same style form one stroke, so the letters count changes of
        // style and not tokens: two lines with a half roll between them give two strokes.
        QTest::newRow("half roll to inverted") << "L1 R1/2 L1"
                                               << "sd";
        QTest::newRow("push") << "L1 N90 L1"
                              << "sds";
        QTest::newRow("half loop then inverted line") << "P180 L1"
                                                      << "sd";
        // A vertical line has no upright or inverted of its own, so it keeps the attitude flown
        // before the corner: dashed here after the half roll, but solid in the push row above,
        // which starts upright.
        QTest::newRow("vertical keeps the attitude") << "R1/2 N90 L1"
                                                     << "sd";
        QTest::newRow("runway") << "G1"
                                << "sg";
        QTest::newRow("outside loop") << "N360"
                                      << "d";
        // A rolling circle is drawn in the attitude flown between its rolls.
        QTest::newRow("rolling circle, half roll and back") << "L1 O1/2,-1/2 L1"
                                                            << "sds";
    }

    void lineStyles()
    {
        QFETCH(QString, tokens);
        QFETCH(QString, styles);
        // Writes one letter per stroke, in drawing order, so that a failure shows both sequences
        // as short words. Whatever is neither solid nor dashed counts as ground.
        QString got;
        for (const Stroke &s : drawn(tokens).strokes)
            got += s.style == Stroke::Style::Solid ? 's' : s.style == Stroke::Style::Dashed ? 'd' : 'g';
        QCOMPARE(got, styles);
    }

    void badFigures_data()
    {
        // The text to be blamed is normally the faulty token itself. Where the fault lies in how
        // the whole figure ends, as with a figure left in knife-edge, the row expects a word from
        // the message instead.
        QTest::addColumn<QString>("tokens");
        QTest::addColumn<QString>("blamed");

        QTest::newRow("unknown token") << "L1 X2"
                                       << "X2";
        QTest::newRow("odd angle") << "P30"
                                   << "P30";
        QTest::newRow("zero radius") << "P90:0"
                                     << "P90:0";
        QTest::newRow("negative length") << "L-1"
                                         << "L-1";
        QTest::newRow("third of a roll") << "R1/3"
                                         << "R1/3";
        QTest::newRow("curve in knife-edge") << "R1/4 P90"
                                             << "P90";
        QTest::newRow("ends in knife-edge") << "L1 R1/4"
                                            << "knife-edge";
        QTest::newRow("stall turn from level") << "L1 H"
                                               << "H";
        QTest::newRow("spin from a climb") << "P45 Sp1"
                                           << "Sp1";
        QTest::newRow("third of a spin turn") << "Sp1.3"
                                              << "Sp1.3";
        QTest::newRow("flat turn on a vertical") << "P90 T"
                                                 << "T";
        QTest::newRow("heading after drawing") << "L1 A90"
                                               << "A90";
        QTest::newRow("heading not on the grid") << "A10 L1"
                                                 << "A10";
        QTest::newRow("knife-edge curve without a quarter roll") << "K90"
                                                                 << "K90";
        QTest::newRow("unconfirmed rolls leaving knife-edge") << "L1 R1/4 Q L1"
                                                              << "knife-edge";
        QTest::newRow("attitude after rolls on a vertical line") << "P90 QU"
                                                                 << "QU";
        QTest::newRow("across the box from level flight") << "L1 X"
                                                          << "X";
        QTest::newRow("spin the other way without a spin") << "L1 -Sp2"
                                                           << "-Sp2";
        QTest::newRow("across the box without a quarter roll") << "P90 X"
                                                               << "X";
        QTest::newRow("tailslide from level flight") << "L1 U"
                                                     << "U";
        QTest::newRow("back across the box without a quarter roll") << "L1 Z"
                                                                    << "Z";
        QTest::newRow("rolling turn of 45 degrees") << "C45/1"
                                                    << "C45/1";
        // Numbers out of range: each is refused with its token named, rather
        // than drawing nothing, overflowing or never ending.
        QTest::newRow("huge line") << "L1e128 P90"
                                   << "L1e128";
        // Near 1e17 neighbouring doubles are 16 apart, so a corner of 0.35 added to such a length
        // would vanish. That is why finite but huge lengths have to be refused as well.
        QTest::newRow("huge ground run") << "G1e17"
                                         << "G1e17";
        // Rolls are counted in quarters: 536870912 rolls are 2147483648 quarters, one more than a
        // 32-bit int can hold.
        QTest::newRow("roll overflowing") << "R536870912/1"
                                          << "R536870912/1";
        QTest::newRow("huge spin") << "Sp1e10"
                                   << "Sp1e10";
        QTest::newRow("huge rolling circle") << "O2000000000"
                                             << "O2000000000";
        QTest::newRow("rolling circle with too many rolls") << "O1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1"
                                                            << "0 to 16 rolls";
        QTest::newRow("third of a roll in a rolling circle") << "O1/2,1/3"
                                                             << "O1/2,1/3: a roll is flown in whole quarters";
        QTest::newRow("empty roll in a rolling circle") << "O1/2,,1/2"
                                                        << "O1/2,,1/2";
        QTest::newRow("rolling circle left in knife-edge") << "L1 O1/4 L1"
                                                           << "knife-edge";
        QTest::newRow("huge radius") << "P90:1e300"
                                     << "P90:1e300";
        // 99999999990 is 45 times 2222222222, so the angle itself is a whole number of 45 degree
        // steps. What is wrong with it is its size, which is beyond a 32-bit int.
        QTest::newRow("huge curve") << "P99999999990"
                                    << "P99999999990";
        QTest::newRow("huge snap") << "S99/1"
                                   << "S99/1";
    }

    void badFigures()
    {
        QFETCH(QString, tokens);
        QFETCH(QString, blamed);
        Drawing d;
        QString error;
        // Both halves matter: draw() has to return false, and the message has to contain the
        // blamed text. Looking for a part of the message leaves the wording around it free to
        // change.
        QVERIFY(!FigureScript::draw(tokens, &d, &error));
        QVERIFY2(error.contains(blamed), qPrintable(error));
    }

    void starterFigures_data()
    {
        // The rows come from the catalogue itself, so a figure added there is tested without a
        // change here. Qt Test copies the row name, which is why the temporary from qPrintable may
        // be passed.
        QTest::addColumn<QString>("name");
        for (const Figure &f : FigureCatalog::figures())
            QTest::newRow(qPrintable(f.name)) << f.name;
    }

    // Each figure draws and makes a picture with the figure centred and
    // nothing cut off. (How each ends and what it flies is checked against
    // the schedules in tst_starterdb.)
    void starterFigures()
    {
        QFETCH(QString, name);
        const Figure *figure = FigureCatalog::find(name);
        QVERIFY(figure);
        Drawing d;
        QString error;
        QVERIFY2(FigureScript::draw(figure->tokens, &d, &error), qPrintable(error));

        const QByteArray png = ArestiRenderer::png(d);
        QVERIFY(png.startsWith("\x89PNG"));
        const QImage image = QImage::fromData(png);
        QCOMPARE(image.size(), ArestiRenderer::DefaultSize);
        // The edges of a QRect are inclusive. In a picture 200 wide, a right edge of at most 197
        // leaves columns 198 and 199 clear, which matches the two clear columns on the left; the
        // centring checks below compare these same margins.
        const QRect ink = inkBounds(image);
        QVERIFY(ink.left() >= 2 && ink.top() >= 2);
        QVERIFY(ink.right() <= image.width() - 3 && ink.bottom() <= image.height() - 3);
        QVERIFY2(std::abs(ink.left() - (image.width() - 1 - ink.right())) <= 2,
                 qPrintable(QStringLiteral("not centred across: %1..%2").arg(ink.left()).arg(ink.right())));
        QVERIFY2(std::abs(ink.top() - (image.height() - 1 - ink.bottom())) <= 2,
                 qPrintable(QStringLiteral("not centred down: %1..%2").arg(ink.top()).arg(ink.bottom())));
        // Big enough to read: the figure fills most of the box one way.
        QVERIFY(ink.width() >= image.width() * 0.6 || ink.height() >= image.height() * 0.6);
        QVERIFY(!FigureCatalog::find(QStringLiteral("No Such Figure")));
    }

    // A script past a limit is refused before any of it is read; one at the
    // limits is read and drawn.
    void limits_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("refusal"); // empty: drawn
        // The stored script has to hold exactly MaxTokens tokens with single spaces between them;
        // the comparison below makes sure of it, since the next row goes past the limit by adding
        // just one token.
        QFile file(QStringLiteral(VANTORO_ARESTI_DATA "/s02_rolls_2000.txt"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString rolls = QString::fromUtf8(file.readAll()).trimmed();
        QCOMPARE(rolls.split(QLatin1Char(' ')).size(), FigureScript::MaxTokens);

        QTest::newRow("2,000 roll tokens") << rolls << QString();
        QTest::newRow("one token more")
            << rolls + QStringLiteral(" R") << QStringLiteral("The figure script has more than 2000 tokens.");
        // A comment's words are no tokens, but its characters count.
        const QString padded = rolls + QStringLiteral("\n# ");
        // Fills the comment with one long word up to exactly the character limit. If the rolls
        // took 9,000 characters, the line break, hash and space would make 9,003, and 10,997 times
        // x would follow.
        const QString full = padded + QString(FigureScript::MaxCharacters - padded.size(), QLatin1Char('x'));
        QTest::newRow("20,000 characters with a comment") << full << QString();
        QTest::newRow("20,001 characters")
            << full + QLatin1Char('x')
            << QStringLiteral("The figure script is 20001 characters long; it may be at most 20000.");
        // 1 << 20 is 1,048,576 digits, and the L makes 1,048,577. The token is also far over the
        // limit for one token, but the message names the length of the script, so that check has
        // to come first.
        QTest::newRow("a token of 1 MB")
            << QStringLiteral("L") + QString(1 << 20, QLatin1Char('1'))
            << QStringLiteral("The figure script is 1048577 characters long; it may be at most 20000.");
        // "L1." takes 3 characters and the zeros fill up the rest to 64. The value stays 1 however
        // many zeros follow, so only the length of the token is tested and the row can still be
        // drawn.
        const QString longest =
            QStringLiteral("L1.") + QString(FigureScript::MaxTokenCharacters - 3, QLatin1Char('0'));
        QTest::newRow("a token of 64 characters") << QStringLiteral("L1 P90 ") + longest << QString();
        QTest::newRow("a token of 65 characters")
            << QStringLiteral("L1 P90 ") + longest + QLatin1Char('0')
            << QString::fromUtf16(
                   u"Token 3 (\"L1.000000000\u2026\") is 65 characters long; a token may be at most 64.");
        // The word "or" counts in the numbering: L1 is token 1, "or" is 2, L2 is 3 and the long
        // one 4. The message quotes the first 12 characters and then an ellipsis.
        QTest::newRow("the long token in the other option")
            << QStringLiteral("L1 or L2 ") + QString(200, QLatin1Char('R'))
            << QString::fromUtf16(
                   u"Token 4 (\"RRRRRRRRRRRR\u2026\") is 200 characters long; a token may be at most 64.");
    }
    void limits()
    {
        QFETCH(QString, script);
        QFETCH(QString, refusal);
        FigureScript::Figure figure;
        QString error;
        // The error is compared before the result, so a wrong message is shown in full. A script
        // that is read has to leave the error empty, because the empty refusal of its row is
        // compared with it too.
        const bool read = FigureScript::read(script, &figure, &error);
        QCOMPARE(error, refusal);
        QCOMPARE(read, refusal.isEmpty());
        if (refusal.isEmpty()) {
            QVERIFY(!ArestiRenderer::render(figure).isNull());
            return;
        }
        // Drawing the tokens alone keeps the same limits.
        Drawing drawing;
        QString drawError;
        QVERIFY(!FigureScript::draw(script, &drawing, &drawError));
        QCOMPARE(drawError, refusal);
    }

    // Mirroring flips the picture left to right and nothing else.
    void mirroredIsFlip_data()
    {
        QTest::addColumn<QString>("tokens");
        QTest::newRow("loop") << "L0.8 P360 L0.8";
        QTest::newRow("stall turn") << "L0.6 P90 L2 H L2.6 P90 L0.6";
        QTest::newRow("roll and snap") << "L1 R L0.5 S L1";
        QTest::newRow("roll and snap on a diagonal") << "L0.5 P45 L0.6 R L0.3 S L0.6 N45 L0.5";
        QTest::newRow("dashed push") << "L0.6 N90 L2.4 P90 L0.6";
        QTest::newRow("flat turn") << "L1.5 T L1.5";
        QTest::newRow("runway") << "G2 P45:0.6 L1.6";
    }

    void mirroredIsFlip()
    {
        QFETCH(QString, tokens);
        const Drawing d = drawn(tokens);
        const Drawing m = d.mirrored();
        QCOMPARE(m.end.heading, mirroredHeading(d.end.heading));
        QCOMPARE(m.end.upright, d.end.upright);
        QCOMPARE(m.end.position, QPointF(-d.end.position.x(), d.end.position.y()));

        const QImage original = ArestiRenderer::render(d);
        const QImage flipped = ArestiRenderer::render(m);
        // Guards against a mirrored() that changes nothing. Every row therefore needs a figure
        // whose picture differs from its own mirror image.
        QVERIFY(original != flipped);
        const QImage expected = original.mirrored(true, false);
        int differing = 0;
        for (int y = 0; y < expected.height(); ++y) {
            for (int x = 0; x < expected.width(); ++x) {
                // Only the opacity is compared, with a tolerance of 64 out of 255: 200 against 150
                // passes, 200 against 120 counts as a differing pixel.
                if (std::abs(qAlpha(expected.pixel(x, y)) - qAlpha(flipped.pixel(x, y))) > 64)
                    ++differing;
            }
        }
        // Antialiasing may round a few edge pixels the other way.
        QVERIFY2(differing <= 4, qPrintable(QString::number(differing)));
    }

    // The mirror of a figure flown to the right is the same figure flown to
    // the left from the start.
    void mirrorMatchesFlyingLeft()
    {
        const Drawing left = drawn(QStringLiteral("A180 L1 P180 R1/2 L1"));
        const Drawing mirrored = drawn(QStringLiteral("L1 P180 R1/2 L1")).mirrored();
        QCOMPARE(mirrored.end.heading, left.end.heading);
        QCOMPARE(mirrored.end.canopyLeft, left.end.canopyLeft);
        QCOMPARE(mirrored.end.upright, left.end.upright);
        // The number of strokes has to be checked before the loop, which indexes both lists with
        // the same i and would otherwise run past the end of a shorter one.
        QCOMPARE(mirrored.strokes.size(), left.strokes.size());
        for (int i = 0; i < left.strokes.size(); ++i) {
            QCOMPARE(mirrored.strokes.at(i).style, left.strokes.at(i).style);
            const QRectF a = mirrored.strokes.at(i).path.boundingRect();
            const QRectF b = left.strokes.at(i).path.boundingRect();
            // The two paths reach the same place by different sums, so their edges may differ in
            // the last digits. A bounding box shows where a stroke lies but not which way it runs;
            // the headings compared above cover the direction at the end.
            QVERIFY(std::abs(a.left() - b.left()) < 1e-9 && std::abs(a.right() - b.right()) < 1e-9);
            QVERIFY(std::abs(a.top() - b.top()) < 1e-9 && std::abs(a.bottom() - b.bottom()) < 1e-9);
        }
    }

    // A figure with the other option the schedule offers: one in each half,
    // each as it is drawn alone at that size, "or" between them.
    void optionBesideTheFigure()
    {
        const Drawing figure = drawn(QStringLiteral("L2 P90 L1"));
        const Drawing option = drawn(QStringLiteral("L1 R L1"));
        const QImage image = ArestiRenderer::render(figure, option, QSize(200, 160));
        QCOMPARE(image.size(), QSize(200, 160));
        const QRect below(0, 20, 100, 140); // under the "or"
        // Each half is compared with the figure rendered alone at 100 by 160. Copying a part makes
        // its corner the new origin, so the boxes of the right half and of the lone option can be
        // compared without an offset.
        QCOMPARE(inkBounds(image.copy(below)),
                 inkBounds(ArestiRenderer::render(figure, QSize(100, 160)).copy(below)));
        QCOMPARE(inkBounds(image.copy(below.translated(100, 0))),
                 inkBounds(ArestiRenderer::render(option, QSize(100, 160)).copy(below)));
        QVERIFY(inkBounds(image.copy(90, 0, 20, 20)).isValid());
    }

    void backgroundAndSize()
    {
        // A level line is centred in the picture, so the middle pixel (120, 90) of 240 by 180 lies
        // on the black stroke, while the corner shows the background passed in.
        const QImage image =
            ArestiRenderer::render(drawn(QStringLiteral("L2")), QSize(240, 180), QColor(192, 192, 255));
        QCOMPARE(image.size(), QSize(240, 180));
        QCOMPARE(image.pixelColor(0, 0), QColor(192, 192, 255));
        QCOMPARE(image.pixelColor(120, 90), QColor(0, 0, 0));
    }
};

// The class with Q_OBJECT is declared in this source file and not in a header, so the code that
// moc generates for it has to be included after it.
QTEST_MAIN(TestArestiFigures)
#include "tst_arestifigures.moc"
