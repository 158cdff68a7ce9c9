// "Draw Diagram": the script typed redraws the preview, a bad token names
// itself and cannot be saved, Save writes the picture and its script
// together, and a locked or read-only database keeps what it held.
#include "aresti/arestirenderer.h"
#include "aresti/figurescript.h"
#include "diagrameditor/diagrameditor.h"
#include "patterncore/datasource.h"
#include "patterncore/patternqueries.h"
#include "patternfixture.h"
#include "testsupport.h"
#include "winsvc/messagebox.h"

#include <QBuffer>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

using namespace vantoro;

namespace {

/// Reads a database file as it is now, through a connection of its own.
class Reader
{
public:
    explicit Reader(const QString &path) : m_name(QStringLiteral("reader-%1").arg(++s_count))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        db.open();
    }
    ~Reader() { QSqlDatabase::removeDatabase(m_name); }
    QVariant value(const QString &sql) const
    {
        QSqlQuery q(QSqlDatabase::database(m_name));
        return q.exec(sql) && q.next() ? q.value(0) : QVariant();
    }
    bool hasScriptTable() const
    {
        return value(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name = 'Figure_Script'"))
                   .toInt() == 1;
    }

private:
    static inline int s_count = 0;
    QString m_name;
};

QByteArray pictureOf(const QString &script)
{
    aresti::FigureScript::Figure figure;
    if (!aresti::FigureScript::read(script, &figure))
        return {};
    return aresti::ArestiRenderer::png(figure);
}

/// Makes a file read-only even to the superuser (who may write to any
/// file its mode forbids); false when that cannot be done here.
bool makeReadOnly(const QString &path, bool *immutable)
{
    *immutable = false;
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    QFile probe(path);
    if (!probe.open(QIODevice::ReadWrite))
        return true;
    probe.close();
    *immutable = QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), path}) == 0;
    return *immutable;
}

} // namespace

class TestDiagramEditor : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<test::TempProgramFolder> m_folder;
    std::unique_ptr<test::PatternDb> m_db;
    QStringList m_messages;
    QString m_immutable; // a file made immutable, to be freed again

    QString path() const { return m_db->path(); }
    static QPlainTextEdit *script(DiagramEditor &e)
    {
        return e.findChild<QPlainTextEdit *>(QStringLiteral("txtScript"));
    }
    static QLabel *errorLine(DiagramEditor &e) { return e.findChild<QLabel *>(QStringLiteral("lblError")); }
    static QPushButton *saveButton(DiagramEditor &e)
    {
        return e.findChild<QPushButton *>(QStringLiteral("cmdSave"));
    }

private slots:
    void init()
    {
        m_folder = std::make_unique<test::TempProgramFolder>();
        // A database from before figure scripts were kept: no Figure_Script.
        m_db = std::make_unique<test::PatternDb>(m_folder->file(QStringLiteral("Pattern List.MDB")));
        m_db->addPattern(QStringLiteral("Warm-up"), 2, 5.0, 1);
        m_db->addPicture(1, QStringLiteral("Loop"), test::imageBytes("PNG"));
        m_db->addPicture(2, QStringLiteral("Roll"), test::imageBytes("PNG", QSize(40, 30), Qt::blue));
        m_messages.clear();
        msgbox::setHandler([this](const msgbox::Request &r) {
            m_messages << r.text;
            return msgbox::Answer::Yes;
        });
    }

    void cleanup()
    {
        msgbox::setHandler({});
        if (!m_immutable.isEmpty())
            QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), m_immutable});
        m_immutable.clear();
        m_db.reset();
        m_folder.reset();
    }

    // The preview is drawn anew as the script changes, by typing or by the palette.
    void typingRedrawsPreview()
    {
        DiagramEditor editor(path(), 1);
        QVERIFY(editor.findChild<QLabel *>(QStringLiteral("picPreview"))->minimumSize().width() >= 400);
        QVERIFY(editor.findChild<QLabel *>(QStringLiteral("picPreview"))->minimumSize().height() >= 320);
        script(editor)->setFocus();
        QTest::keyClicks(script(editor), QStringLiteral("L2"));
        const QImage line = editor.previewImage();
        QVERIFY(line.width() >= 400 && line.height() >= 320);
        QTest::keyClicks(script(editor), QStringLiteral(" P180"));
        const QImage loop = editor.previewImage();
        QVERIFY(loop != line);
        editor.findChild<QToolButton *>(QStringLiteral("cmdInsert_R1/2"))->click();
        QCOMPARE(script(editor)->toPlainText(), QStringLiteral("L2 P180 R1/2 "));
        QVERIFY(editor.previewImage() != loop);
        editor.findChild<QToolButton *>(QStringLiteral("cmdInsert_I"))->click();
        QCOMPARE(script(editor)->toPlainText(), QStringLiteral("I L2 P180 R1/2 "));
        QVERIFY(errorLine(editor)->text().isEmpty());
        QVERIFY(saveButton(editor)->isEnabled());
    }

    // A figure typed as the sequence card writes it becomes its script
    // (Enter in the field); one that cannot be read says why and leaves the
    // script alone.
    void notationBecomesScript()
    {
        DiagramEditor editor(path(), 1);
        script(editor)->setPlainText(QStringLiteral("L2"));
        const QImage line = editor.previewImage();
        auto *notation = editor.findChild<QLineEdit *>(QStringLiteral("txtNotation"));
        QVERIFY(notation);
        notation->setFocus();
        QTest::keyClicks(notation, QStringLiteral("2b24-"));
        QTest::keyClick(notation, Qt::Key_Return);
        const QString written = script(editor)->toPlainText();
        QVERIFY2(
            written.startsWith(QStringLiteral("# From the notation 2b24-: Humpty, half roll up, two point "
                                              "half roll down, inverted exit\n")),
            qPrintable(written));
        aresti::FigureScript::Figure figure;
        QVERIFY(aresti::FigureScript::read(written, &figure));
        QVERIFY(figure.drawing.start.upright);
        QVERIFY(!figure.drawing.end.upright);
        QVERIFY(errorLine(editor)->text().isEmpty());
        QVERIFY(editor.previewImage() != line);
        QVERIFY(saveButton(editor)->isEnabled());

        notation->setText(QStringLiteral("2x3"));
        editor.findChild<QPushButton *>(QStringLiteral("cmdFromNotation"))->click();
        QCOMPARE(errorLine(editor)->text(), QStringLiteral("'2x3': 'x' is no base figure we know"));
        QCOMPARE(script(editor)->toPlainText(), written);
    }

    // The error line names the token in trouble; nothing is saved.
    void badTokenNamesItself_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("token");
        QTest::newRow("unknown token") << "L2 P90 Z7 L1"
                                       << "Z7";
        QTest::newRow("roll not in quarters") << "L2 R1/3 L2"
                                              << "R1/3";
        QTest::newRow("curve in knife-edge") << "L1 R1/4 P90"
                                             << "P90";
        QTest::newRow("option without a figure") << "L2 P90 or"
                                                 << "or";
    }

    void badTokenNamesItself()
    {
        QFETCH(QString, text);
        QFETCH(QString, token);
        DiagramEditor editor(path(), 1);
        script(editor)->setPlainText(text);
        QVERIFY2(errorLine(editor)->text().startsWith(token + QLatin1Char(':')),
                 qPrintable(errorLine(editor)->text()));
        QVERIFY(!saveButton(editor)->isEnabled());
        QVERIFY(!editor.save());
        Reader r(path());
        QVERIFY(!r.hasScriptTable());
        QCOMPARE(r.value(QStringLiteral("SELECT Picture FROM Picture_List WHERE ID = 1")).toByteArray(),
                 test::imageBytes("PNG"));
    }

    // A script past the reader's limits is refused at once, with the limit
    // it passed on the error line; text that would make it longer than a
    // script may be is not even taken into the box (laying out a line of a
    // megabyte takes the text box many seconds at every change).
    void scriptPastTheLimits_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("stored"); // kept with the picture, else pasted
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("message");
        const QString drawn = QStringLiteral("L2 P180 L2");
        const QString huge = QStringLiteral("L1 P") + QString(1 << 20, QLatin1Char('9'));
        QTest::newRow("a token of 1 MB pasted")
            << huge << false << drawn
            << QStringLiteral(
                   "Not inserted: the figure script would be 1048590 characters long; it may be at "
                   "most 20000.");
        QTest::newRow("a stored token of 1 MB")
            << huge << true << QString()
            << QStringLiteral("The stored figure script is 1048580 characters long; it may be at most 20000. "
                              "Type the figure anew.");
        const QString rolls = QStringLiteral(" R").repeated(aresti::FigureScript::MaxTokens - 2);
        QTest::newRow("2,001 tokens pasted")
            << rolls << false << drawn + rolls
            << QStringLiteral("The figure script has more than 2000 tokens.");
    }
    void scriptPastTheLimits()
    {
        QFETCH(QString, text);
        QFETCH(bool, stored);
        QFETCH(QString, shown);
        QFETCH(QString, message);
        if (stored) {
            m_db->exec(
                QStringLiteral("CREATE TABLE Figure_Script (Picture_ID integer primary key, Script text)"));
            m_db->exec(QStringLiteral("INSERT INTO Figure_Script VALUES (1, '%1')").arg(text));
        }
        DiagramEditor editor(path(), 1);
        if (!stored) {
            script(editor)->setPlainText(QStringLiteral("L2 P180 L2"));
            const QImage drawn = editor.previewImage();
            script(editor)->moveCursor(QTextCursor::End);
            QGuiApplication::clipboard()->setText(text);
            script(editor)->paste();
            QCOMPARE(editor.previewImage(), drawn);
        }
        QCOMPARE(script(editor)->toPlainText(), shown);
        QCOMPARE(errorLine(editor)->text(), message);
        // A paste refused leaves the figure as it was, which can still be saved.
        QCOMPARE(saveButton(editor)->isEnabled(), shown == QStringLiteral("L2 P180 L2"));
    }

    // A huge stored picture is decoded off the window's thread: the dialog
    // opens at once and shows it when it is ready.
    void hugeStoredPictureDecodedOffTheWindowThread()
    {
        QImage huge(5600, 5600, QImage::Format_RGB32);
        huge.fill(Qt::white);
        QPainter p(&huge);
        p.fillRect(0, 0, 2800, 5600, Qt::blue);
        p.end();
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(huge.save(&buffer, "PNG"));
        m_db->addPicture(3, QStringLiteral("Huge"), png);

        int ticks = 0;
        QTimer ticker;
        ticker.setInterval(5);
        connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
        ticker.start();
        DiagramEditor editor(path(), 3);
        QVERIFY(editor.storedImage().isNull());
        QTRY_VERIFY_WITH_TIMEOUT(!editor.storedImage().isNull(), 30000);
        QVERIFY2(ticks >= 2, qPrintable(QString::number(ticks)));
        const QImage stored = editor.storedImage();
        QVERIFY(stored.width() <= 2048 && stored.height() <= 2048);
        // The preview shows it: blue on the left, white on the right.
        const QImage preview = editor.previewImage();
        const int y = preview.height() / 2;
        QCOMPARE(QColor(preview.pixel(preview.width() / 2 - 20, y)), QColor(Qt::blue));
        QCOMPARE(QColor(preview.pixel(preview.width() / 2 + 20, y)), QColor(Qt::white));
    }

    // Save writes the picture drawn and the script; the table is made on the
    // first save of an older database, whose other rows stay as they were.
    void saveWritesBoth()
    {
        const QString text = QStringLiteral("# as the card shows it\nL0.6 P90 L1 R L1 P90 L0.6\n");
        DiagramEditor editor(path(), 2);
        QSignalSpy saved(&editor, &DiagramEditor::saved);
        script(editor)->setPlainText(text);
        editor.findChild<QLineEdit *>(QStringLiteral("txtName"))
            ->setText(QStringLiteral("Half square, roll up"));
        QVERIFY(editor.save());
        QCOMPARE(saved.count(), 1);
        QCOMPARE(saved.at(0).at(0).toInt(), 2);
        QVERIFY(m_messages.isEmpty());
        // The window says so, without a box: a pilot sees the save went through.
        QCOMPARE(errorLine(editor)->text(), QStringLiteral("Saved \"Half square, roll up\" as picture 2."));
        Reader r(path());
        QCOMPARE(r.value(QStringLiteral("SELECT Script FROM Figure_Script WHERE Picture_ID = 2")).toString(),
                 text);
        QCOMPARE(r.value(QStringLiteral("SELECT Picture FROM Picture_List WHERE ID = 2")).toByteArray(),
                 pictureOf(text));
        QCOMPARE(r.value(QStringLiteral("SELECT Description FROM Picture_List WHERE ID = 2")).toString(),
                 QStringLiteral("Half square, roll up"));
        QCOMPARE(r.value(QStringLiteral("SELECT COUNT(*) FROM Picture_List")).toInt(), 2);
        QCOMPARE(r.value(QStringLiteral("SELECT Picture FROM Picture_List WHERE ID = 1")).toByteArray(),
                 test::imageBytes("PNG"));
        QCOMPARE(r.value(QStringLiteral("SELECT COUNT(*) FROM Pattern_List")).toInt(), 2);

        // Opened again, the picture comes with its script.
        DiagramEditor again(path(), 2);
        QCOMPARE(script(again)->toPlainText(), text);
    }

    // Tab goes down the window as it is laid out: the notation field before the script.
    void keyboardGoesDownTheWindow()
    {
        DiagramEditor editor(path(), 1);
        QStringList chain;
        QWidget *w = editor.findChild<QWidget *>(QStringLiteral("cboPicture"));
        for (int i = 0; i < 5 && w; ++i, w = w->nextInFocusChain()) {
            while (w && (w->focusPolicy() & Qt::TabFocus) == 0)
                w = w->nextInFocusChain();
            chain << w->objectName();
        }
        QCOMPARE(chain, (QStringList{QStringLiteral("cboPicture"), QStringLiteral("txtName"),
                                     QStringLiteral("txtNotation"), QStringLiteral("cmdFromNotation"),
                                     QStringLiteral("txtScript")}));
    }

    // A new picture takes the next free number.
    void newPictureTakesNextId()
    {
        DiagramEditor editor(path(), 0);
        auto *choice = editor.findChild<QComboBox *>(QStringLiteral("cboPicture"));
        QCOMPARE(choice->currentText(), QStringLiteral("New picture"));
        script(editor)->setPlainText(QStringLiteral("L1 S L1"));
        editor.findChild<QLineEdit *>(QStringLiteral("txtName"))->setText(QStringLiteral("Snap"));
        QVERIFY(editor.save());
        QCOMPARE(editor.pictureId(), 3);
        Reader r(path());
        QCOMPARE(r.value(QStringLiteral("SELECT Description FROM Picture_List WHERE ID = 3")).toString(),
                 QStringLiteral("Snap"));
        QCOMPARE(r.value(QStringLiteral("SELECT Script FROM Figure_Script WHERE Picture_ID = 3")).toString(),
                 QStringLiteral("L1 S L1"));
    }

    // Another program's lock leaves both rows as they were, and says so.
    void lockedLeavesBoth_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("written by another program") << int(test::OtherProgramLock::Exclusive);
        QTest::newRow("read by another program") << int(test::OtherProgramLock::ReadOpen);
    }

    void lockedLeavesBoth()
    {
        QFETCH(int, kind);
        DiagramEditor editor(path(), 1);
        script(editor)->setPlainText(QStringLiteral("L2 P360 L2"));
        {
            test::OtherProgramLock lock(path(), test::OtherProgramLock::Kind(kind));
            QElapsedTimer clock;
            clock.start();
            QVERIFY(!editor.save());
            QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
        }
        QCOMPARE(m_messages.size(), 1);
        QVERIFY2(m_messages.at(0).contains(QStringLiteral("locked by another program")),
                 qPrintable(m_messages.at(0)));
        QVERIFY(m_messages.at(0).contains(QStringLiteral("not saved")));
        Reader r(path());
        QVERIFY(!r.hasScriptTable());
        QCOMPARE(r.value(QStringLiteral("SELECT Picture FROM Picture_List WHERE ID = 1")).toByteArray(),
                 test::imageBytes("PNG"));
        // Once the lock is gone, the same save goes through.
        QVERIFY(editor.save());
    }

    // A read-only database still shows every picture, in the caller and in
    // the editor; Save says why it cannot write.
    void readOnlyDatabase()
    {
        bool immutable = false;
        if (!makeReadOnly(path(), &immutable))
            QSKIP("this file system cannot make the file read-only");
        if (immutable)
            m_immutable = path();
        const QByteArray before = m_folder->read(QStringLiteral("Pattern List.MDB"));

        for (const int id : {1, 2}) {
            DataSource diagram(QStringLiteral("Picture2"));
            diagram.setDatabaseName(path());
            diagram.setRecordSource(queries::onePicture(qint16(id)));
            QVERIFY2(diagram.refresh(), qPrintable(diagram.lastError().message()));
            QVERIFY(!QImage::fromData(diagram.field(QStringLiteral("Picture")).toByteArray()).isNull());
        }

        DiagramEditor editor(path(), 2);
        QCOMPARE(editor.findChild<QComboBox *>(QStringLiteral("cboPicture"))->count(),
                 3); // two and "New picture"
        QVERIFY(!editor.previewImage().isNull());
        script(editor)->setPlainText(QStringLiteral("L2 R L2"));
        QVERIFY(!editor.save());
        QCOMPARE(m_messages.size(), 1);
        QVERIFY2(m_messages.at(0).contains(QStringLiteral("read-only")), qPrintable(m_messages.at(0)));
        QCOMPARE(m_folder->read(QStringLiteral("Pattern List.MDB")), before);
    }
};

QTEST_MAIN(TestDiagramEditor)
#include "tst_diagrameditor.moc"
