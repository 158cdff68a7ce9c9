#include "sponsoraddress.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace vantoro;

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
        QTest::addColumn<QByteArray>("file"); // "<none>": no setting file
        QTest::addColumn<QString>("chosen");
        const QString fallback = QStringLiteral("file:///shipped");
        QTest::newRow("nothing set") << "" << QByteArray("<none>") << fallback;
        QTest::newRow("environment") << "https://env.example.com" << QByteArray("https://file.example.com\n")
                                     << "https://env.example.com";
        QTest::newRow("file") << "" << QByteArray("https://file.example.com\n") << "https://file.example.com";
        QTest::newRow("file: comments and blank lines skipped")
            << "" << QByteArray("# our sponsor\n\n  https://file.example.com  \r\n")
            << "https://file.example.com";
        QTest::newRow("bad environment, good file")
            << "javascript:alert(1)" << QByteArray("https://file.example.com") << "https://file.example.com";
        QTest::newRow("bad file") << "" << QByteArray("ftp://file.example.com\n") << fallback;
        QTest::newRow("empty file") << "" << QByteArray("") << fallback;
    }
    void choose()
    {
        QFETCH(QString, environment);
        QFETCH(QByteArray, file);
        QFETCH(QString, chosen);
        QTemporaryDir dir;
        const QString path = dir.filePath(SponsorAddress::settingFileName());
        if (file != "<none>") {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(file);
        }
        if (!environment.isEmpty() && !SponsorAddress::parse(environment))
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(SponsorAddress::environmentVariable()));
        if (file.startsWith("ftp"))
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("sponsor.url")));
        QCOMPARE(SponsorAddress::choose(environment, path, QUrl(QStringLiteral("file:///shipped"))),
                 QUrl(chosen));
    }
};

QTEST_GUILESS_MAIN(TestSponsorAddress)
#include "tst_sponsoraddress.moc"
