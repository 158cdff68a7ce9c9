// Sequence links and saved sequence files: any bytes, as the decoded
// content of a link, as a link's text or as a file, are either refused with
// a reason or give a sequence text that is not empty.
#include "fuzzcheck.h"
#include "sequence/sequencesource.h"

using namespace vantoro::sequence;

namespace {
void check(const SourceResult &r, const QString &input)
{
    if (!r.ok) {
        FUZZ_REQUIRE(!r.error.isEmpty(), input);
        return;
    }
    FUZZ_REQUIRE(!r.source.text.isEmpty() && r.source.text == r.source.text.trimmed(), input);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 8192)
        return 0;
    const QByteArray bytes = fuzz::bytes(data, size);
    // The bytes a link carries, the way a link carries them.
    const QString encoded =
        QStringLiteral("https://openaero.net/?s=") +
        QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    const SourceResult fromLink = readLink(encoded);
    check(fromLink, QString::fromLatin1(bytes));
    FUZZ_REQUIRE(readLink(encoded).source.text == fromLink.source.text, QString::fromLatin1(bytes));
    // The bytes as what a user pastes, and as a file.
    check(readLink(QString::fromLatin1(bytes)), QString::fromLatin1(bytes));
    check(readFile(bytes), QString::fromLatin1(bytes));
    return 0;
}
