#include "sponsor/sponsoraddress.h"

#include "core/programfolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

using namespace vantoro::core;

namespace vantoro::sponsor {

namespace {
const QString AdvertFolder = QStringLiteral("vantoro_advert");

QString firstSettingLine(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (!line.isEmpty() && !line.startsWith(QLatin1Char('#')))
            return line;
    }
    return {};
}
} // namespace

std::optional<QUrl> SponsorAddress::parse(const QString &text)
{
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.isRelative())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("file"))
        return url;
    if ((scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty())
        return url;
    return std::nullopt;
}

QUrl SponsorAddress::shippedSite()
{
    QString folder = ProgramFolder::executableFolder();
    if (!QFileInfo(QDir(folder).filePath(AdvertFolder)).isDir()) {
        const QString own = ProgramFolder::path();
        if (QFileInfo(QDir(own).filePath(AdvertFolder)).isDir())
            folder = own;
    }
    return QUrl::fromLocalFile(QDir(folder).absolutePath());
}

QUrl SponsorAddress::choose(const QString &environmentValue, const QStringList &settingFiles,
                            const QUrl &fallback)
{
    if (!environmentValue.trimmed().isEmpty()) {
        if (const auto url = parse(environmentValue))
            return *url;
        qWarning("Vantoro: %s is not an http, https or file address; ignored", environmentVariable());
    }
    QString settingFile;
    for (const QString &candidate : settingFiles) {
        if (QFileInfo::exists(candidate)) {
            settingFile = candidate;
            break;
        }
    }
    const QString line = settingFile.isEmpty() ? QString() : firstSettingLine(settingFile);
    if (!line.isEmpty()) {
        if (const auto url = parse(line))
            return *url;
        qWarning("Vantoro: %s does not hold an http, https or file address; ignored",
                 qPrintable(settingFile));
    }
    return fallback;
}

QUrl SponsorAddress::site()
{
    // Beside the executable for a portable copy; in the program's folder for
    // an installed one, whose executable folder is shared with other programs.
    const QStringList files = {QDir(ProgramFolder::executableFolder()).filePath(settingFileName()),
                               ProgramFolder::file(settingFileName())};
    return choose(qEnvironmentVariable(environmentVariable()), files, shippedSite());
}

QUrl SponsorAddress::page(const QUrl &site, qint16 number)
{
    QUrl url = site;
    QString path = url.path();
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    url.setPath(path + QLatin1Char('/') + AdvertFolder + QStringLiteral("/vantoro") +
                QString::number(number) + QStringLiteral(".htm"));
    return url;
}

} // namespace vantoro::sponsor
