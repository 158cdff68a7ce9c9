// The speech-markup translator: whatever a manoeuvre text holds, the SSML
// handed to the speech engine is well-formed, and plain text is read exactly
// as written, save the characters XML cannot carry.
#include "fuzzcheck.h"
#include "speech/speechmarkup.h"

#include <QXmlStreamReader>

using namespace vantoro;
using namespace vantoro::speech;

namespace {

// The character content of `ssml`, or a null string when it is not well-formed.
QString spokenText(const QString &ssml, QString *root)
{
    QXmlStreamReader xml(ssml);
    QString text = QLatin1String("");
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && root->isEmpty())
            *root = xml.name().toString();
        if (xml.isCharacters())
            text += xml.text();
    }
    return xml.hasError() ? QString() : text;
}

bool allowedInXml(char32_t c)
{
    if (c == u'\t' || c == u'\n' || c == u'\r')
        return true;
    if (c < 0x20 || c == 0x7f || (c >= 0xd800 && c <= 0xdfff) || (c >= 0xfdd0 && c <= 0xfdef))
        return false;
    return (c & 0xfffe) != 0xfffe;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The first byte chooses how the rest becomes text: UTF-8, or UTF-16 code
    // units as they come (lone surrogates included).
    if (size < 1)
        return 0;
    const QByteArray rest = fuzz::bytes(data + 1, size - 1);
    const QString text = (data[0] & 1)
                             ? QString(reinterpret_cast<const QChar *>(rest.constData()), rest.size() / 2)
                             : QString::fromUtf8(rest);

    QString root;
    const QString ssml = speechmarkup::sapiXmlToSsml(text);
    FUZZ_REQUIRE(!spokenText(ssml, &root).isNull(), text);
    FUZZ_REQUIRE(root == QLatin1String("speak"), text);

    // Plain text: every character read as written; what XML cannot carry
    // becomes a blank. (The XML reader turns CR LF and CR into LF.)
    QString expected;
    for (const char32_t c : text.toUcs4())
        expected.append(QStringView(QChar::fromUcs4(allowedInXml(c) ? c : char32_t(u' '))));
    expected.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
        .replace(QLatin1Char('\r'), QLatin1Char('\n'));
    root.clear();
    const QString plain = spokenText(speechmarkup::plainTextToSsml(text), &root);
    FUZZ_REQUIRE(!plain.isNull(), text);
    FUZZ_REQUIRE(plain == expected, text);
    return 0;
}
