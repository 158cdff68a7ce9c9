#include "speech/voicecatalog.h"
#include "testsupport.h"

#include <QTest>

using namespace vantoro;
using namespace vantoro::speech;

namespace {

QList<VoiceRecord> sampleVoices()
{
    // Deliberately out of order.
    return {
        {"German", "gmw/de", {"de"}},
        {"Spanish (Latin America)", "roa/es-419", {"es-419", "es"}},
        {"English (Great Britain)", "gmw/en", {"en-gb", "en"}},
        {"Afrikaans", "gmw/af", {"af"}},
        {"English (America)", "gmw/en-US", {"en-us", "en"}},
        {"Spanish (Spain)", "roa/es", {"es"}},
        {"english-mb-en1", "mb/mb-en1", {"en-uk", "en-gb", "en"}},
        {"English (Caribbean)", "gmw/en-029", {"en-029", "en"}},
        {"No language", "x/none", {}},
        {"German (Switzerland)", "gmw/de-CH", {"de-ch", "de"}},
    };
}

QStringList names(const QList<VoiceRecord> &voices)
{
    QStringList result;
    for (const VoiceRecord &v : voices)
        result.append(v.name);
    return result;
}

} // namespace

class TestVoiceCatalog : public QObject
{
    Q_OBJECT

private slots:
    void order_data();
    void order();
    void emptyList();

private:
    test::TempProgramFolder m_folder;
};

void TestVoiceCatalog::order_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QStringList>("expected");

    const QStringList rest = {
        "Afrikaans",      "German", "German (Switzerland)", "No language", "Spanish (Latin America)",
        "Spanish (Spain)"};
    QTest::newRow("en_US: its voice, then English by name")
        << "en_US"
        << (QStringList{"English (America)", "English (Caribbean)", "English (Great Britain)",
                        "english-mb-en1"} +
            rest);
    QTest::newRow("en_GB picks the British voice")
        << "en_GB"
        << (QStringList{"English (Great Britain)", "English (America)", "English (Caribbean)",
                        "english-mb-en1"} +
            rest);
    QTest::newRow("de_CH: its voice, German, English, the rest")
        << "de_CH"
        << QStringList{
               "German (Switzerland)",    "German",         "English (America)", "English (Caribbean)",
               "English (Great Britain)", "english-mb-en1", "Afrikaans",         "No language",
               "Spanish (Latin America)", "Spanish (Spain)"};
    QTest::newRow("de_AT: no voice of its own, German first") << "de_AT"
                                                              << QStringList{"German",
                                                                             "German (Switzerland)",
                                                                             "English (America)",
                                                                             "English (Caribbean)",
                                                                             "English (Great Britain)",
                                                                             "english-mb-en1",
                                                                             "Afrikaans",
                                                                             "No language",
                                                                             "Spanish (Latin America)",
                                                                             "Spanish (Spain)"};
    QTest::newRow("es written with a dash")
        << "es-ES"
        << QStringList{
               "Spanish (Latin America)", "Spanish (Spain)", "English (America)", "English (Caribbean)",
               "English (Great Britain)", "english-mb-en1",  "Afrikaans",         "German",
               "German (Switzerland)",    "No language"};
    QTest::newRow("language only") << "es"
                                   << QStringList{"Spanish (Spain)",
                                                  "Spanish (Latin America)",
                                                  "English (America)",
                                                  "English (Caribbean)",
                                                  "English (Great Britain)",
                                                  "english-mb-en1",
                                                  "Afrikaans",
                                                  "German",
                                                  "German (Switzerland)",
                                                  "No language"};
    QTest::newRow("C locale: English first") << "C"
                                             << (QStringList{"English (America)", "English (Caribbean)",
                                                             "English (Great Britain)", "english-mb-en1"} +
                                                 rest);
    QTest::newRow("no voice for the language: English first")
        << "ja_JP"
        << (QStringList{"English (America)", "English (Caribbean)", "English (Great Britain)",
                        "english-mb-en1"} +
            rest);
}

void TestVoiceCatalog::order()
{
    QFETCH(QString, locale);
    QFETCH(QStringList, expected);
    QCOMPARE(names(orderVoices(sampleVoices(), locale)), expected);

    // The order does not depend on the order the engine listed them in.
    QList<VoiceRecord> reversed = sampleVoices();
    std::reverse(reversed.begin(), reversed.end());
    QCOMPARE(names(orderVoices(reversed, locale)), expected);
}

void TestVoiceCatalog::emptyList()
{
    QVERIFY(orderVoices({}, QStringLiteral("en_US")).isEmpty());
}

QTEST_GUILESS_MAIN(TestVoiceCatalog)
#include "tst_voicecatalog.moc"
