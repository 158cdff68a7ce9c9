/*
 * Tests the import of aerobatic sequences from a link or a file through the window's menu, with
 * the file chooser, the text fields and the message boxes answered from lists. Successful imports
 * are followed into the window, the database and even the spoken calls. Refused, cancelled or
 * blocked ones must leave the database file byte for byte as it was. The answers have to be queued
 * before the menu item is triggered, and the tests look at the results as soon as the trigger
 * returns.
 */
#include "callerrig.h"
#include "core/monotonicticker.h"
#include "core/programfolder.h"
#include "exchangeui/exchangecommands.h"
#include "exchangeui/filedialogs.h"
#include "knownsequences.h"
#include "patterncore/callingengine.h"
#include "patterncore/datasource.h"
#include "patterncore/patterncaller.h"
#include "patterncore/patternqueries.h"

#include <QComboBox>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

#include <sys/stat.h>

using namespace vantoro;
using namespace vantoro::core;
using namespace vantoro::exchangeui;
using namespace vantoro::pattern;
using namespace vantoro::patterncore;
using namespace vantoro::winsvc;
using namespace vantoro::test;

namespace {

/// The answer that accepts what the field shows (Enter).
const QString Accept = QStringLiteral("<Enter>");

/// The caller window with the import commands wired as the program wires
/// them; the file chooser and the text fields are answered from lists.
struct Rig : CallerRig {
    QStringList files;
    // Used up from the front, one per text field. An empty list means that the user cancels the
    // field.
    QStringList answers;
    // Requests are recorded before an answer is looked for, so cancelled fields count too. Tests
    // use the size to prove that no further question came.
    QList<exchangedialogs::TextRequest> asked;

    Rig()
    {
        makeDatabase();
        exchangedialogs::setHandler([this](const exchangedialogs::Request &) {
            return files.isEmpty() ? QString() : files.takeFirst();
        });
        // Returns nothing for a cancel. The Accept marker is replaced by the text the field was
        // offering: with a link and then Accept queued, the link goes into the first field and the
        // second keeps the suggested name.
        exchangedialogs::setTextHandler(
            [this](const exchangedialogs::TextRequest &r) -> std::optional<QString> {
                asked << r;
                if (answers.isEmpty())
                    return std::nullopt;
                const QString a = answers.takeFirst();
                return a == Accept ? r.text : a;
            });
        // Runs with the window that is being opened. Unlike the other exchange commands, the
        // sequence import is given choosePattern, through which it can select the new pattern in
        // the window afterwards.
        open([this](PatternWindow &pw) {
            ExchangeCommands::Parts parts;
            parts.window = &pw;
            parts.databasePath = ProgramFolder::file(queries::DatabaseFileName);
            parts.isCalling = [&pw] { return pw.caller().engine().isCalling(); };
            parts.reload = [&pw] { pw.reloadDatabase(); };
            parts.choosePattern = [&pw](const QString &name) { pw.choosePatternNamed(name); };
            auto *commands = new ExchangeCommands(parts, &pw);
            QObject::connect(&pw, &PatternWindow::importSequenceRequested, commands,
                             &ExchangeCommands::importSequence);
            QObject::connect(&pw, &PatternWindow::importSequenceLinkRequested, commands,
                             &ExchangeCommands::importSequenceLink);
        });
        // Drops boxes raised while opening, so that the tests count just their own.
        boxes.boxes.clear();
    }
    ~Rig()
    {
        // This body runs before the lists and the base class are destroyed, so the global
        // handlers, which capture this object, are gone before what they use.
        exchangedialogs::setHandler({});
        exchangedialogs::setTextHandler({});
    }
    QString chosen() const { return child<QComboBox>("Combo1")->currentText(); }
};

const QString Sportsman = QStringLiteral("IMAC 2025 Known Sportsman");

/// The picture `id` and its script as the database holds them.
QPair<QByteArray, QString> storedPicture(const QString &databasePath, int id)
{
    // A missing picture or script leaves its half empty, and the prefix checks of the caller then
    // fail.
    QPair<QByteArray, QString> out;
    {
        // A connection name of its own keeps this look into the file apart from the connections
        // the program holds open.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("peek"));
        db.setDatabaseName(databasePath);
        if (db.open()) {
            QSqlQuery q(db);
            q.prepare(QStringLiteral("SELECT Picture FROM Picture_List WHERE ID = ?"));
            q.addBindValue(id);
            if (q.exec() && q.next())
                out.first = q.value(0).toByteArray();
            q.prepare(QStringLiteral("SELECT Script FROM Figure_Script WHERE Picture_ID = ?"));
            q.addBindValue(id);
            if (q.exec() && q.next())
                out.second = q.value(0).toString();
        }
    }
    // Must come after the inner block: Qt warns that a connection is still in use if a
    // QSqlDatabase or QSqlQuery for it is alive when it is removed.
    QSqlDatabase::removeDatabase(QStringLiteral("peek"));
    return out;
}

} // namespace

class TestSequenceImport : public QObject
{
    Q_OBJECT

private slots:
    void importLinkThenCall();
    void textFileTakesItsName();
    void takenNameAsksAsTheExchangeImport();
    void lockedDatabaseChangesNothing();
    void badInputStoresNothing_data();
    void badInputStoresNothing();
};

// Follows a sequence from the link to the voice: two fields are asked, the pattern is stored and
// chosen, the steps get their own pictures and scripts, and calling speaks the figures in order.
void TestSequenceImport::importLinkThenCall()
{
    Rig rig;
    rig.answers << QString::fromLatin1(ImacKnowns2025[1].link) << Accept;
    rig.triggerMenu("mnuImportSequenceLink");
    // First the link, then the name, which is suggested from the sequence itself.
    QCOMPARE(rig.asked.size(), 2);
    QCOMPARE(rig.asked.at(0).name, QStringLiteral("txtSequenceLink"));
    QCOMPARE(rig.asked.at(1).text, Sportsman);
    QCOMPARE(
        rig.boxes.texts(),
        QStringList{QStringLiteral("Imported \"%1\" with 10 steps, each drawn with its call and an estimated "
                                   "time.")
                        .arg(Sportsman)});
    // Chosen at once, every step with its own picture and script.
    QCOMPARE(rig.chosen(), Sportsman);
    QCOMPARE(rig.w->caller().loadedChoice(), Sportsman);
    QCOMPARE(rig.w->caller().steps().rowCount(), 10);
    const QVariantList pictures = rig.db->column(QStringLiteral("Picture_Num"),
                                                 QStringLiteral("Pattern = 'IMAC 2025 Known Sportsman'"));
    QCOMPARE(pictures.size(), 10);
    for (const QVariant &p : pictures) {
        // A count of 1 for each number means that no two steps share a picture.
        QCOMPARE(pictures.count(p), 1);
        const auto [png, script] = storedPicture(rig.db->path(), p.toInt());
        // Checks the PNG signature. The hex escape ends after 89, because P is not a hex digit.
        QVERIFY(png.startsWith("\x89PNG"));
        QVERIFY2(script.startsWith(QStringLiteral("# Figure ")), qPrintable(script));
    }

    rig.triggerMenu("mnuStartStop");
    QVERIFY(rig.w->caller().engine().isCalling());
    const QStringList calls{QStringLiteral("45 up line, roll"),
                            QStringLiteral("Split S, half roll, snap at the bottom"),
                            QStringLiteral("Hammerhead, quarter roll up, quarter roll down")};
    // Ticks are sent by hand, so the test does not wait in real time. The bound of 120 turns an
    // engine that stays silent into a failed count instead of an endless loop.
    for (int tick = 0; tick < 120 && rig.voiceLog->spoken.size() < 3; ++tick)
        QVERIFY(QMetaObject::invokeMethod(rig.w->caller().tickTimer(), "tick"));
    QCOMPARE(rig.voiceLog->spoken.size(), 3);
    for (int i = 0; i < 3; ++i)
        QVERIFY2(rig.voiceLog->spoken.at(i).startsWith(calls.at(i)), qPrintable(rig.voiceLog->spoken.at(i)));
}

// A text file contains no name, so the file name without its ending is suggested. Its four
// figures, 2a, 1, 2h2 and c2, become four steps.
void TestSequenceImport::textFileTakesItsName()
{
    Rig rig;
    rig.dir.write(QStringLiteral("club known.txt"), "2a 1 2h2 c2\n");
    rig.files << rig.dir.file(QStringLiteral("club known.txt"));
    rig.answers << Accept;
    rig.triggerMenu("mnuImportSequence");
    QCOMPARE(rig.asked.size(), 1);
    QCOMPARE(rig.asked.first().text, QStringLiteral("club known"));
    QCOMPARE(rig.chosen(), QStringLiteral("club known"));
    QCOMPARE(rig.w->caller().steps().rowCount(), 4);
}

void TestSequenceImport::takenNameAsksAsTheExchangeImport()
{
    Rig rig;
    const QString link = QString::fromLatin1(ImacKnowns2025[1].link);
    // Two imports, each using up a link and an accepted name.
    rig.answers << link << Accept << link << Accept;
    rig.triggerMenu("mnuImportSequenceLink");
    rig.boxes.boxes.clear();
    // The second import finds the name taken. No is the button labelled "Keep both", so the copy
    // gets " (2)" and becomes the chosen pattern.
    rig.boxes.answers << msgbox::Answer::No; // keep both
    rig.triggerMenu("mnuImportSequenceLink");
    QCOMPARE(rig.boxes.boxes.size(), 2);
    QCOMPARE(rig.boxes.boxes.first().buttonTexts, (QStringList{"Replace", "Keep both", "Cancel"}));
    QCOMPARE(rig.chosen(), Sportsman + QStringLiteral(" (2)"));

    // Cancel leaves the database as it was.
    const QByteArray before = rig.dir.read(queries::DatabaseFileName);
    rig.boxes.boxes.clear();
    rig.boxes.answers << msgbox::Answer::Cancel;
    rig.answers << link << Accept;
    rig.triggerMenu("mnuImportSequenceLink");
    // The question alone; a cancelled import gives no report.
    QCOMPARE(rig.boxes.boxes.size(), 1);
    QCOMPARE(rig.dir.read(queries::DatabaseFileName), before);
}

void TestSequenceImport::lockedDatabaseChangesNothing()
{
    Rig rig;
    const QByteArray before = rig.dir.read(queries::DatabaseFileName);
    rig.answers << QString::fromLatin1(ImacKnowns2025[0].link) << Accept;
    rig.show();
    {
        // Held just while the command runs and released before the file is read again.
        OtherProgramLock lock(rig.dir.file(queries::DatabaseFileName), OtherProgramLock::Exclusive);
        rig.triggerMenu("mnuImportSequenceLink");
    }
    QCOMPARE(rig.boxes.texts(),
             QStringList{
                 QStringLiteral("The pattern database is in use by another program. Nothing was changed.")});
    QCOMPARE(rig.dir.read(queries::DatabaseFileName), before);
}

// A "%1" in a message stands for the full path of the file, which is known when the test runs.
// Some messages stop early, as they are compared as the beginning of the box text.
void TestSequenceImport::badInputStoresNothing_data()
{
    QTest::addColumn<QString>("fileName"); // empty: the text is a link
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<qint64>("size"); // a file this large, of zero bytes; -1: a named pipe
    QTest::addColumn<QString>("message");

    QTest::newRow("figure that cannot be read")
        << "sequence.txt" << QByteArray("2a 1 2h2 2x3") << qint64(0)
        << "The sequence cannot be imported:\nfigure 4, '2x3': 'x' is no base figure we know.\nNothing was "
           "changed.";
    QTest::newRow("empty file") << "empty.txt" << QByteArray() << qint64(0)
                                << "\"%1\" cannot be imported: the file is empty.\nNothing was changed.";
    // The qint64 makes the product 64 bits wide. 50 MB is far above the limit of 1024 KB named in
    // the message.
    QTest::newRow("50 MB file")
        << "huge.seq" << QByteArray() << qint64(50) * 1024 * 1024
        << "\"%1\" cannot be imported: the file is larger than 1024 KB, too large for a "
           "sequence.\nNothing was changed.";
    // Nothing writes to the pipe: opening it for reading would wait for ever.
    QTest::newRow("named pipe") << "pipe.txt" << QByteArray() << qint64(-1)
                                << "\"%1\" cannot be imported: it is a named pipe (FIFO), not a file.";
    QTest::newRow(".seq that is not XML")
        << "broken.seq" << QByteArray("<sequence><sequence_text>2a") << qint64(0)
        << "\"%1\" cannot be imported: the sequence is not readable XML";
    // Characters count from 1 within the parameter's value: after h, E, J and h, the '*' is the
    // fifth.
    QTest::newRow("link whose s is not base64")
        << "" << QByteArray("https://openaero.net/?s=hEJh*c2lj") << qint64(0)
        << "The link cannot be imported: the link's \"s\" parameter is not valid base64: '*' at character 5."
           "\nNothing was changed.";
}

void TestSequenceImport::badInputStoresNothing()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, content);
    QFETCH(qint64, size);
    QFETCH(QString, message);
    Rig rig;
    const QByteArray before = rig.dir.read(queries::DatabaseFileName);
    QString expected = message;
    if (fileName.isEmpty()) {
        // The Accept is there for a name field that must not appear: the bad link has to be
        // refused first, which the count of one question confirms.
        rig.answers << QString::fromLatin1(content) << Accept;
        rig.triggerMenu("mnuImportSequenceLink");
    } else {
        const QString path = rig.dir.file(fileName);
        if (size < 0) {
            // A FIFO is made by its path alone and not opened here either, as opening it for
            // writing would wait for a reader. encodeName turns the path into the bytes the system
            // call takes.
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
            // Growing the file with resize fills it with zero bytes, so the large content need not
            // be built in memory.
            if (size > 0)
                QVERIFY(file.resize(size));
            file.close();
        }
        // Filled in just where a placeholder exists, as QString::arg prints a warning without one.
        expected =
            message.contains(QStringLiteral("%1")) ? message.arg(QDir::toNativeSeparators(path)) : message;
        rig.files << path;
        rig.answers << Accept;
        rig.triggerMenu("mnuImportSequence");
    }
    QCOMPARE(rig.boxes.boxes.size(), 1);
    QCOMPARE(rig.boxes.boxes.first().icon, msgbox::Icon::Exclamation);
    QVERIFY2(rig.boxes.texts().first().startsWith(expected), qPrintable(rig.boxes.texts().first()));
    // Nothing was asked after the problem, and nothing stored.
    QCOMPARE(rig.asked.size(), fileName.isEmpty() ? 1 : 0);
    QCOMPARE(rig.dir.read(queries::DatabaseFileName), before);
}

QTEST_MAIN(TestSequenceImport)
#include "tst_sequenceimport.moc"
