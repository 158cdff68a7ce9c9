// The sponsor site address, from the environment variable or the first line
// of "sponsor.url": only absolute http, https and file addresses are taken,
// an address that is taken reads back as itself, and its pages stay on it.
#include "fuzzcheck.h"
#include "sponsor/sponsoraddress.h"

#include <QFile>
#include <QTemporaryDir>

using namespace vantoro;
using namespace vantoro::sponsor;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzz::bytes(data, size);
    const QString text = QString::fromUtf8(bytes);

    if (const auto url = SponsorAddress::parse(text)) {
        const QString scheme = url->scheme().toLower();
        FUZZ_REQUIRE(url->isValid() && !url->isRelative(), text);
        FUZZ_REQUIRE(scheme == QLatin1String("file") || scheme == QLatin1String("http") ||
                         scheme == QLatin1String("https"),
                     text);
        FUZZ_REQUIRE(scheme == QLatin1String("file") || !url->host().isEmpty(), text);
        // Its text (as handed to the page viewer) is taken back unchanged.
        const QString again = url->toString(QUrl::FullyEncoded);
        const auto back = SponsorAddress::parse(again);
        FUZZ_REQUIRE(back && back->toString(QUrl::FullyEncoded) == again,
                     text + QStringLiteral(" -> ") + again);

        // A page lies on the same site, inside the pages' folder.
        const QUrl page = SponsorAddress::page(*url, 7);
        FUZZ_REQUIRE(page.scheme() == url->scheme() && page.host() == url->host() &&
                         page.port() == url->port(),
                     text + QStringLiteral(" -> ") + page.toString());
        FUZZ_REQUIRE(page.path().endsWith(QLatin1String("/vantoro_advert/vantoro7.htm")),
                     text + QStringLiteral(" -> ") + page.toString());
    }

    // The same text as the setting file: its first usable line is taken or
    // the fallback stays.
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sponsor.url"));
    {
        QFile f(path);
        FUZZ_REQUIRE(f.open(QIODevice::WriteOnly | QIODevice::Truncate), path);
        f.write(bytes);
    }
    const QUrl fallback(QStringLiteral("file:///opt/vantoro"));
    const QUrl chosen = SponsorAddress::choose(QString(), {path}, fallback);
    FUZZ_REQUIRE(chosen == fallback || SponsorAddress::parse(chosen.toString(QUrl::FullyEncoded)), text);
    return 0;
}
