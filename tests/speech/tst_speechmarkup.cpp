#include "speech/speechmarkup.h"
#include "testsupport.h"

#include <QRandomGenerator>
#include <QTest>
#include <QXmlStreamReader>

using namespace vantoro;
using namespace vantoro::speech;

namespace {

// Parses SSML; returns the spoken text, or a null string when it is not well-formed.
QString spokenText(const QString &ssml)
{
    QXmlStreamReader xml(ssml);
    QString text = QLatin1String("");
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isCharacters())
            text += xml.text();
    }
    return xml.hasError() ? QString() : text;
}

} // namespace

class TestSpeechMarkup : public QObject
{
    Q_OBJECT

private slots:
    void translates_data();
    void translates();
    void plainTextIsReadAsWritten();
    void ratePercent_data();
    void ratePercent();
    void brokenMarkupStaysWellFormed_data();
    void brokenMarkupStaysWellFormed();
    void randomMarkupStaysWellFormed();

private:
    test::TempProgramFolder m_folder;
};

void TestSpeechMarkup::translates_data()
{
    QTest::addColumn<QString>("sapi");
    QTest::addColumn<QString>("ssml");

    QTest::newRow("plain words") << "Stall turn"
                                 << "Stall turn";
    QTest::newRow("silence") << R"(Loop <silence msec="1000"/> Roll)"
                             << R"(Loop <break time="1000ms"/> Roll)";
    QTest::newRow("silence, unquoted") << "Loop<silence msec=500/>Roll"
                                       << R"(Loop<break time="500ms"/>Roll)";
    QTest::newRow("silence, huge") << R"(<silence msec="99999999999"/>)"
                                   << R"(<break time="3600000ms"/>)";
    QTest::newRow("silence, no length") << "Loop <silence/>Roll"
                                        << "Loop Roll";
    QTest::newRow("rate up") << R"(<rate speed="10">Fast</rate>)"
                             << R"(<prosody rate="300%">Fast</prosody>)";
    QTest::newRow("rate down") << R"(<rate speed="-5">Slow</rate> end)"
                               << R"(<prosody rate="58%">Slow</prosody> end)";
    QTest::newRow("rate clamped") << R"(<rate speed="25">Fast</rate>)"
                                  << R"(<prosody rate="300%">Fast</prosody>)";
    QTest::newRow("rate absolute") << R"(<rate absspeed="-10">Slow</rate>)"
                                   << R"(<prosody rate="33%">Slow</prosody>)";
    QTest::newRow("rate without speed") << "<rate>Loop</rate> Roll"
                                        << "Loop Roll";
    QTest::newRow("empty rate holds to the end") << R"(Loop <rate speed="5"/>Roll Spin)"
                                                 << R"(Loop <prosody rate="173%">Roll Spin</prosody>)";
    QTest::newRow("empty rate ends with its element")
        << R"(<emph><rate speed="5"/>Loop</emph> Roll)"
        << R"(<emphasis><prosody rate="173%">Loop</prosody></emphasis> Roll)";
    QTest::newRow("volume") << R"(<volume level="50">Quiet</volume>)"
                            << R"(<prosody volume="50%">Quiet</prosody>)";
    QTest::newRow("volume clamped") << R"(<volume level="150">Loud</volume>)"
                                    << R"(<prosody volume="100%">Loud</prosody>)";
    QTest::newRow("pitch up") << R"(<pitch middle="5">Up</pitch>)"
                              << R"(<prosody pitch="+5st">Up</prosody>)";
    QTest::newRow("pitch down") << R"(<pitch middle="-3">Down</pitch>)"
                                << R"(<prosody pitch="-3st">Down</prosody>)";
    QTest::newRow("pitch zero") << R"(<pitch absmiddle="0">Same</pitch>)"
                                << R"(<prosody pitch="+0st">Same</prosody>)";
    QTest::newRow("emph") << "<emph>Now</emph> pull"
                          << "<emphasis>Now</emphasis> pull";
    QTest::newRow("empty emph") << "<emph/>Now"
                                << "Now";
    QTest::newRow("spell") << "<spell>KE</spell>"
                           << R"(<say-as interpret-as="characters">KE</say-as>)";
    QTest::newRow("bookmark") << R"(Loop <bookmark mark="m1"/>Roll)"
                              << R"(Loop <mark name="m1"/>Roll)";
    QTest::newRow("bookmark name cleaned") << R"(<bookmark mark="a&quot;b&lt;c"/>)"
                                           << R"(<mark name="abc"/>)";
    QTest::newRow("bookmark without name") << "<bookmark/>Loop"
                                           << "Loop";
    QTest::newRow("upper case") << R"(<RATE SPEED="10">Fast</Rate>)"
                                << R"(<prosody rate="300%">Fast</prosody>)";
    QTest::newRow("single quotes") << "<volume level='20'>Soft</volume>"
                                   << R"(<prosody volume="20%">Soft</prosody>)";
    QTest::newRow("unknown tags keep their text")
        << R"(<voice required="Gender=Female"><partofsp part="noun">Roll</partofsp></voice>)"
        << "Roll";
    QTest::newRow("sapi root and declaration")
        << R"(<?xml version="1.0"?><sapi>Loop<!-- the first --></sapi>)"
        << "Loop";
    QTest::newRow("nested")
        << R"(<rate speed="-5"><emph>Loop</emph> <spell>KE</spell></rate>)"
        << R"(<prosody rate="58%"><emphasis>Loop</emphasis> <say-as interpret-as="characters">KE</say-as></prosody>)";
    QTest::newRow("escaped text") << "Loop & Roll < 5 > 3"
                                  << "Loop &amp; Roll &lt; 5 &gt; 3";
    QTest::newRow("entities") << "&amp; &lt;tag&gt; &#65;&#x42; &bogus; &"
                              << "&amp; &lt;tag&gt; AB &amp;bogus; &amp;";
    QTest::newRow("control characters") << QStringLiteral("Loop\x01Roll\x1b") << "Loop Roll ";
    // XML allows none of these in a document: they go like control characters.
    QTest::newRow("non-characters") << QStringLiteral("Loop") + QChar(0xfffe) + QStringLiteral("Roll") +
                                           QChar(0xffff) + QChar(0xfdd0) + QStringLiteral("Spin")
                                    << "Loop Roll  Spin";
    QTest::newRow("non-character beyond the first plane")
        << QStringLiteral("Loop") + QString::fromUcs4(U"\U0001FFFF", 1) + QStringLiteral("Roll")
        << "Loop Roll";
    QTest::newRow("non-characters as references") << "Loop&#xFFFE;Roll&#65535;"
                                                  << "Loop Roll ";
    QTest::newRow("lone surrogates") << QStringLiteral("Loop") + QChar(0xd800) + QStringLiteral("Roll") +
                                            QChar(0xdc00)
                                     << "Loop Roll ";
    QTest::newRow("non-character in a bookmark name")
        << QStringLiteral("<bookmark mark=\"a") + QChar(0xffff) + QStringLiteral("b\"/>")
        << R"(<mark name="ab"/>)";
    QTest::newRow("characters beyond the first plane kept")
        << QString::fromUcs4(U"Loop \U0001F6E9 <bookmark mark=\"\U0001F6E9\"/>", -1)
        << QString::fromUcs4(U"Loop \U0001F6E9 <mark name=\"\U0001F6E9\"/>", -1);
    QTest::newRow("unclosed element") << R"(<rate speed="5">Loop Roll)"
                                      << R"(<prosody rate="173%">Loop Roll</prosody>)";
    QTest::newRow("stray closing tag") << "Loop</emph> Roll</rate>"
                                       << "Loop Roll";
    QTest::newRow("crossed elements") << R"(<emph><rate speed="5">a</emph>b</rate>)"
                                      << R"(<emphasis><prosody rate="173%">a</prosody></emphasis>b)";
    QTest::newRow("open quote up to a >") << R"(<rate speed="5>Loop Roll)"
                                          << "Loop Roll";
    QTest::newRow("tag never ended") << R"(<rate speed="5" Loop Roll)"
                                     << " Loop Roll";
    QTest::newRow("tag cut off at the end") << "Loop <silence msec="
                                            << "Loop ";
    QTest::newRow("tag cut before the next") << R"(<spell Loop <emph>Roll</emph>)"
                                             << " Loop <emphasis>Roll</emphasis>";
    QTest::newRow("comment never ended") << "<!-- Loop"
                                         << " Loop";
    QTest::newRow("lone angle bracket") << "a < b <= c"
                                        << "a &lt; b &lt;= c";
}

void TestSpeechMarkup::translates()
{
    QFETCH(QString, sapi);
    QFETCH(QString, ssml);
    const QString result = speechmarkup::sapiXmlToSsml(sapi);
    QCOMPARE(result, QStringLiteral("<speak>") + ssml + QStringLiteral("</speak>"));
    QVERIFY2(!spokenText(result).isNull() || ssml.isEmpty(), qPrintable(result));
}

void TestSpeechMarkup::plainTextIsReadAsWritten()
{
    const QString ssml = speechmarkup::plainTextToSsml(QStringLiteral("<emph>Loop</emph> & co\x02"));
    QCOMPARE(ssml, QStringLiteral("<speak>&lt;emph&gt;Loop&lt;/emph&gt; &amp; co </speak>"));
    QCOMPARE(spokenText(ssml), QStringLiteral("<emph>Loop</emph> & co "));
}

void TestSpeechMarkup::ratePercent_data()
{
    QTest::addColumn<int>("speed");
    QTest::addColumn<int>("percent");
    QTest::newRow("slowest") << -10 << 33;
    QTest::newRow("slower") << -5 << 58;
    QTest::newRow("normal") << 0 << 100;
    QTest::newRow("a little faster") << 1 << 112;
    QTest::newRow("faster") << 5 << 173;
    QTest::newRow("fastest") << 10 << 300;
    QTest::newRow("beyond fastest") << 20 << 300;
}

void TestSpeechMarkup::ratePercent()
{
    QFETCH(int, speed);
    QFETCH(int, percent);
    QCOMPARE(speechmarkup::ratePercent(speed), percent);
}

void TestSpeechMarkup::brokenMarkupStaysWellFormed_data()
{
    QTest::addColumn<QString>("sapi");
    QTest::addColumn<QStringList>("words");

    QTest::newRow("unbalanced quotes") << R"(<volume level="50'>Loop</volume> Roll)" << QStringList{"Roll"};
    QTest::newRow("attribute without space")
        << R"(<rate speed="5"x="1">Loop</rate> Roll)" << QStringList{"Loop", "Roll"};
    QTest::newRow("nothing but open tags") << "<emph><spell><rate speed=\"1\">Loop" << QStringList{"Loop"};
    QTest::newRow("closing tags first") << "</spell></emph>Loop<emph>" << QStringList{"Loop"};
    QTest::newRow("bracket inside a value") << R"(<bookmark mark="a<b"/>Loop)" << QStringList{"Loop"};
    QTest::newRow("brackets only") << "<<<>>> Loop" << QStringList{"Loop"};
}

void TestSpeechMarkup::brokenMarkupStaysWellFormed()
{
    QFETCH(QString, sapi);
    QFETCH(QStringList, words);
    const QString text = spokenText(speechmarkup::sapiXmlToSsml(sapi));
    QVERIFY2(!text.isNull(), qPrintable(speechmarkup::sapiXmlToSsml(sapi)));
    for (const QString &word : words)
        QVERIFY2(text.contains(word), qPrintable(text));
    for (const char *markup : {"rate", "speed", "volume", "level", "emph", "spell", "bookmark", "mark="})
        QVERIFY2(!text.contains(QLatin1String(markup)), qPrintable(text));
}

void TestSpeechMarkup::randomMarkupStaysWellFormed()
{
    // Texts glued together from pieces of markup, whole and broken: the result
    // must always parse, and every plain word must survive.
    const QStringList pieces = {
        "<rate speed=\"5\">",
        "</rate>",
        "<rate speed=\"-3\"/>",
        "<emph>",
        "</emph>",
        "<spell>",
        "</spell>",
        "<silence msec=\"200\"/>",
        "<bookmark mark=\"b\"/>",
        "<volume level=\"40\">",
        "</volume>",
        "<pitch middle=\"2\">",
        "</pitch>",
        "<",
        ">",
        "&",
        "&amp;",
        "\"",
        "'",
        "=",
        "/",
        "<!--",
        "-->",
        "<?xml",
        "?>",
        "<voice>",
        "</voice>",
        " ",
        "<rate",
        " speed=",
        "\"7\"",
    };
    QRandomGenerator random(20100519);
    for (int round = 0; round < 3000; ++round) {
        QString sapi;
        const int count = random.bounded(1, 12);
        for (int i = 0; i < count; ++i)
            sapi += pieces[random.bounded(int(pieces.size()))];
        sapi += QStringLiteral(" Landing");
        const QString ssml = speechmarkup::sapiXmlToSsml(sapi);
        const QString text = spokenText(ssml);
        QVERIFY2(!text.isNull(), qPrintable(sapi + QStringLiteral(" -> ") + ssml));
        QVERIFY2(text.contains(QStringLiteral("Landing")), qPrintable(sapi + QStringLiteral(" -> ") + ssml));
    }
}

QTEST_GUILESS_MAIN(TestSpeechMarkup)
#include "tst_speechmarkup.moc"
