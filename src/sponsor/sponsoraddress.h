#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

namespace vantoro::sponsor {

/// Where the sponsor window finds its pages: "<site>/vantoro_advert/vantoroN.htm".
///
/// The site address is a setting: the environment variable
/// VANTORO_SPONSOR_URL, else the first line of the file "sponsor.url" beside
/// the executable (or, when there is none, in the program's folder), else the
/// folder that holds the pages shipped with the program. Only http, https and
/// file addresses are taken.
class SponsorAddress
{
public:
    /// The environment variable that names the site.
    static const char *environmentVariable() { return "VANTORO_SPONSOR_URL"; }
    /// The file beside the executable whose first line names the site.
    static QString settingFileName() { return QStringLiteral("sponsor.url"); }

    /// `text` as a site address, or nothing when it is not an absolute http,
    /// https or file address.
    static std::optional<QUrl> parse(const QString &text);

    /// The site of the pages shipped with the program: the folder beside the
    /// executable (or the program's folder) that holds "vantoro_advert".
    static QUrl shippedSite();

    /// The first usable of: `environmentValue`; the first line of the first
    /// of `settingFiles` that exists (blank lines and lines starting with "#"
    /// skipped); `fallback`.
    static QUrl choose(const QString &environmentValue, const QStringList &settingFiles,
                       const QUrl &fallback);

    /// The site address the program uses now.
    static QUrl site();

    /// The address of page `number` under `site`.
    static QUrl page(const QUrl &site, qint16 number);
};

} // namespace vantoro::sponsor
