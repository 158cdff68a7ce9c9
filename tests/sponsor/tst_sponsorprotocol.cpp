#include "sponsor/sponsorprotocol.h"

#include <QtTest>

using namespace vantoro;
namespace proto = sponsor::sponsorprotocol;

class TestSponsorProtocol : public QObject
{
    Q_OBJECT
private slots:
    void writtenLinesReadBack_data()
    {
        QTest::addColumn<QUrl>("page");
        QTest::newRow("http") << QUrl(QStringLiteral("http://127.0.0.1:8080/vantoro_advert/vantoro7.htm"));
        QTest::newRow("folder with blanks and umlauts")
            << QUrl::fromLocalFile(QStringLiteral("/opt/my vantöro/vantoro_advert/vantoro1.htm"));
        QTest::newRow("query and fragment")
            << QUrl(QStringLiteral("https://s.example.com/a?x=1 2&y=%41#top"));
    }
    void writtenLinesReadBack()
    {
        QFETCH(QUrl, page);
        const QByteArray line = proto::open(15000, true, page);
        QVERIFY(line.endsWith('\n'));
        QCOMPARE(line.count(' '), 3); // the address holds no blank
        const proto::Message m = proto::parse(line);
        QCOMPARE(m.kind, proto::Kind::Open);
        QCOMPARE(m.closeMilliseconds, 15000);
        QCOMPARE(m.pageShownBefore, true);
        QCOMPARE(m.page, page);
        QCOMPARE(proto::parse(proto::open(1, false, page)).pageShownBefore, false);

        const proto::Message hello = proto::parse(proto::greeting());
        QCOMPARE(hello.kind, proto::Kind::Greeting);
        QCOMPARE(hello.version, proto::Version);
        for (proto::Kind kind : {proto::Kind::Raise, proto::Kind::Close, proto::Kind::Loaded,
                                 proto::Kind::Clicked, proto::Kind::Closed})
            QCOMPARE(proto::parse(proto::line(kind)).kind, kind);
    }

    void parse_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("version");
        const int invalid = int(proto::Kind::Invalid);
        QTest::newRow("greeting, Windows line end")
            << QByteArray("vantoro-sponsor 1\r\n") << int(proto::Kind::Greeting) << 1;
        QTest::newRow("greeting of another version")
            << QByteArray("vantoro-sponsor 12") << int(proto::Kind::Greeting) << 12;
        QTest::newRow("greeting without version") << QByteArray("vantoro-sponsor") << invalid << 0;
        QTest::newRow("greeting with a signed version") << QByteArray("vantoro-sponsor -1") << invalid << 0;
        QTest::newRow("word with an argument") << QByteArray("closed now") << invalid << 0;
        QTest::newRow("upper case") << QByteArray("CLOSED") << invalid << 0;
        QTest::newRow("blank before") << QByteArray(" loaded") << invalid << 0;
        QTest::newRow("empty") << QByteArray("\n") << invalid << 0;
        QTest::newRow("binary") << QByteArray("\x00\xff\n", 3) << invalid << 0;
        QTest::newRow("open missing address") << QByteArray("open 15000 0") << invalid << 0;
        QTest::newRow("open zero interval") << QByteArray("open 0 0 http://a.example.com/") << invalid << 0;
        QTest::newRow("open huge interval")
            << QByteArray("open 999999999 0 http://a.example.com/") << invalid << 0;
        QTest::newRow("open flag 2") << QByteArray("open 100 2 http://a.example.com/") << invalid << 0;
        QTest::newRow("open script address") << QByteArray("open 100 0 javascript:alert(1)") << invalid << 0;
        QTest::newRow("open relative address") << QByteArray("open 100 0 vantoro1.htm") << invalid << 0;
        QTest::newRow("open good") << QByteArray("open 100 0 http://a.example.com/") << int(proto::Kind::Open)
                                   << 0;
        QTest::newRow("too long") << QByteArray("open 100 0 http://a.example.com/") + QByteArray(9000, 'x')
                                  << invalid << 0;
    }
    void parse()
    {
        QFETCH(QByteArray, line);
        QFETCH(int, kind);
        QFETCH(int, version);
        const proto::Message m = proto::parse(line);
        QCOMPARE(int(m.kind), kind);
        QCOMPARE(m.version, version);
    }
};

QTEST_GUILESS_MAIN(TestSponsorProtocol)
#include "tst_sponsorprotocol.moc"
