#include "sponsor/sponsoraddress.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace vantoro;
using namespace vantoro::sponsor;

class TestSponsorAddress : public QObject
{
    Q_OBJECT
private slots:
    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("https") << "https://sponsor.example.com" << true;
        QTest::newRow("http with port and path") << "http://127.0.0.1:8080/ads/" << true;
        QTest::newRow("file") << "file:///opt/vantoro" << true;
        QTest::newRow("blanks around") << "  https://sponsor.example.com  " << true;
        QTest::newRow("upper-case scheme") << "HTTPS://sponsor.example.com" << true;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        QTest::newRow("ftp") << "ftp://sponsor.example.com" << false;
        QTest::newRow("data") << "data:text/html,<b>x</b>" << false;
        QTest::newRow("no scheme") << "sponsor.example.com" << false;
        QTest::newRow("plain path") << "/opt/vantoro" << false;
        QTest::newRow("http without host") << "http:///x" << false;
        QTest::newRow("empty") << "" << false;
    }
    void parse()
    {
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        QCOMPARE(SponsorAddress::parse(text).has_value(), accepted);
    }

    void page_data()
    {
        QTest::addColumn<QString>("site");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("page");
        QTest::newRow("site root") << "https://sponsor.example.com" << 7
                                   << "https://sponsor.example.com/vantoro_advert/vantoro7.htm";
        QTest::newRow("trailing slash")
            << "http://127.0.0.1:8080/ads/" << 10 << "http://127.0.0.1:8080/ads/vantoro_advert/vantoro10.htm";
        QTest::newRow("folder with a blank")
            << "file:///opt/my vantoro" << 1 << "file:///opt/my vantoro/vantoro_advert/vantoro1.htm";
        QTest::newRow("negative number as it comes")
            << "https://s.example.com" << -2 << "https://s.example.com/vantoro_advert/vantoro-2.htm";
    }
    void page()
    {
        QFETCH(QString, site);
        QFETCH(int, number);
        QFETCH(QString, page);
        QCOMPARE(SponsorAddress::page(QUrl(site), qint16(number)), QUrl(page));
    }

    void choose_data()
    {
        QTest::addColumn<QString>("environment");
        QTest::addColumn<QByteArray>("besideExecutable"); // "<none>": no such file
        QTest::addColumn<QByteArray>("inProgramFolder");
        QTest::addColumn<QString>("chosen");
        const QByteArray none("<none>");
        const QString fallback = QStringLiteral("file:///shipped");
        QTest::newRow("nothing set") << "" << none << none << fallback;
        QTest::newRow("environment wins")
            << "https://env.example.com" << QByteArray("https://exe.example.com\n") << none
            << "https://env.example.com";
        QTest::newRow("beside the executable")
            << "" << QByteArray("https://exe.example.com\n") << QByteArray("https://home.example.com")
            << "https://exe.example.com";
        QTest::newRow("program folder when none beside the executable")
            << "" << none << QByteArray("https://home.example.com") << "https://home.example.com";
        QTest::newRow("comments and blank lines skipped")
            << "" << QByteArray("# our sponsor\n\n  https://exe.example.com  \r\n") << none
            << "https://exe.example.com";
        QTest::newRow("bad environment, good file")
            << "javascript:alert(1)" << QByteArray("https://exe.example.com") << none
            << "https://exe.example.com";
        QTest::newRow("bad file") << "" << QByteArray("ftp://exe.example.com\n") << none << fallback;
        QTest::newRow("empty file beside the executable is the one read")
            << "" << QByteArray("") << QByteArray("https://home.example.com") << fallback;
    }
    void choose()
    {
        QFETCH(QString, environment);
        QFETCH(QByteArray, besideExecutable);
        QFETCH(QByteArray, inProgramFolder);
        QFETCH(QString, chosen);
        QTemporaryDir dir;
        const QStringList files = {dir.filePath(QStringLiteral("exe/sponsor.url")),
                                   dir.filePath(QStringLiteral("home/sponsor.url"))};
        const QList<QByteArray> contents = {besideExecutable, inProgramFolder};
        for (int i = 0; i < files.size(); ++i) {
            if (contents[i] == "<none>")
                continue;
            QVERIFY(QDir().mkpath(QFileInfo(files[i]).path()));
            QFile f(files[i]);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(contents[i]);
        }
        if (!environment.isEmpty() && !SponsorAddress::parse(environment))
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(SponsorAddress::environmentVariable()));
        if (besideExecutable.startsWith("ftp"))
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("sponsor.url")));
        QCOMPARE(SponsorAddress::choose(environment, files, QUrl(QStringLiteral("file:///shipped"))),
                 QUrl(chosen));
    }
};

QTEST_GUILESS_MAIN(TestSponsorAddress)
#include "tst_sponsoraddress.moc"
