#include "exchangeui/exchangecommands.h"

#include "core/settingsfile.h"
#include "exchange/exchangefile.h"
#include "exchange/patternstore.h"
#include "exchange/stepscsv.h"
#include "exchangeui/filedialogs.h"
#include "patterncore/patternselection.h"
#include "winsvc/messagebox.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace vantoro {

using namespace exchange;

namespace {

const QString ExportPatternTitle = QStringLiteral("Export Pattern");
const QString ImportPatternTitle = QStringLiteral("Import Pattern");
const QString ExportStepsTitle = QStringLiteral("Export Steps as CSV");
const QString ImportStepsTitle = QStringLiteral("Import Steps from CSV");
const QString PatternFilter = QStringLiteral("Vantoro patterns (*.vantoro-pattern);;All files (*)");
const QString CsvFilter = QStringLiteral("CSV files (*.csv);;All files (*)");

/// A pattern name as a file name: characters that no desktop allows in one become "-".
QString fileNameFor(const QString &name)
{
    QString out;
    for (const QChar c : name)
        out += QStringLiteral("\\/:*?\"<>|").contains(c) || c.unicode() < 32 ? QLatin1Char('-') : c;
    out = out.trimmed();
    while (out.startsWith(QLatin1Char('.')))
        out.remove(0, 1);
    return out.isEmpty() ? QStringLiteral("Patterns") : out;
}

QString count(int n, const QString &one, const QString &many)
{
    return QStringLiteral("%1 %2").arg(n).arg(n == 1 ? one : many);
}

} // namespace

ExchangeCommands::ExchangeCommands(Parts parts, QObject *parent) : QObject(parent), m_parts(std::move(parts))
{
}

void ExchangeCommands::exportPattern()
{
    exportAs(Kind::Pattern);
}
void ExchangeCommands::importPattern()
{
    importFrom(Kind::Pattern);
}
void ExchangeCommands::exportSteps()
{
    exportAs(Kind::Steps);
}
void ExchangeCommands::importSteps()
{
    importFrom(Kind::Steps);
}

QString ExchangeCommands::startFolder() const
{
    if (!m_lastFolder.isEmpty())
        return m_lastFolder;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return documents.isEmpty() ? QDir::homePath() : documents;
}

void ExchangeCommands::exportAs(Kind kind)
{
    const QString title = kind == Kind::Pattern ? ExportPatternTitle : ExportStepsTitle;
    QString choice = m_parts.chosenPattern ? m_parts.chosenPattern() : QString();
    if (choice == selection::AllPatterns || choice == selection::Prompt)
        choice.clear();
    ExchangeSet set;
    const store::Result read = store::collect(m_parts.databasePath, choice, set);
    if (!read.ok()) {
        msgbox::show(m_parts.window, read.message, title, msgbox::Icon::Exclamation);
        return;
    }
    if (set.patterns.isEmpty()) {
        msgbox::show(m_parts.window, QStringLiteral("There are no patterns to export."), title,
                     msgbox::Icon::Information);
        return;
    }
    const QString suffix =
        kind == Kind::Pattern ? QStringLiteral(".vantoro-pattern") : QStringLiteral(".csv");
    exchangedialogs::Request request;
    request.save = true;
    request.title = title;
    request.fileName = QDir(startFolder()).filePath(fileNameFor(choice) + suffix);
    request.filter = kind == Kind::Pattern ? PatternFilter : CsvFilter;
    QString path = exchangedialogs::choose(m_parts.window, request);
    if (path.isEmpty())
        return;
    if (QFileInfo(path).suffix().isEmpty())
        path += suffix;
    m_lastFolder = QFileInfo(path).absolutePath();

    const QByteArray bytes = kind == Kind::Pattern ? file::toBytes(set) : csv::toBytes(set);
    if (!settingsfile::writeFile(path, bytes)) {
        msgbox::show(m_parts.window,
                     QStringLiteral("\"%1\" could not be written. Nothing was exported.")
                         .arg(QDir::toNativeSeparators(path)),
                     title, msgbox::Icon::Exclamation);
        return;
    }
    QString what = set.patterns.size() == 1 ? QStringLiteral("Pattern \"%1\"").arg(set.patterns.first().name)
                                            : count(int(set.patterns.size()), QStringLiteral("pattern"),
                                                    QStringLiteral("patterns"));
    what +=
        QStringLiteral(" with ") + count(set.stepCount(), QStringLiteral("step"), QStringLiteral("steps"));
    if (kind == Kind::Pattern)
        what += QStringLiteral(" and ") +
                count(int(set.pictures.size()), QStringLiteral("diagram"), QStringLiteral("diagrams"));
    msgbox::show(m_parts.window,
                 QStringLiteral("%1 exported to \"%2\".").arg(what, QDir::toNativeSeparators(path)), title,
                 msgbox::Icon::Information);
}

void ExchangeCommands::importFrom(Kind kind)
{
    const QString title = kind == Kind::Pattern ? ImportPatternTitle : ImportStepsTitle;
    if (m_parts.isCalling && m_parts.isCalling()) {
        msgbox::show(m_parts.window, QStringLiteral("Stop calling before you import patterns."), title,
                     msgbox::Icon::Information);
        return;
    }
    exchangedialogs::Request request;
    request.title = title;
    request.fileName = startFolder();
    request.filter = kind == Kind::Pattern ? PatternFilter : CsvFilter;
    const QString path = exchangedialogs::choose(m_parts.window, request);
    if (path.isEmpty())
        return;
    m_lastFolder = QFileInfo(path).absolutePath();
    const QString shown = QDir::toNativeSeparators(path);

    ExchangeSet set;
    if (kind == Kind::Pattern) {
        const file::ReadResult read = file::read(path);
        if (!read.ok) {
            msgbox::show(m_parts.window,
                         QStringLiteral("\"%1\" cannot be imported: %2.\nNothing was changed.")
                             .arg(shown, read.problem),
                         title, msgbox::Icon::Exclamation);
            return;
        }
        set = read.set;
    } else {
        const csv::ReadResult read = csv::read(path);
        if (!read.ok) {
            msgbox::show(m_parts.window,
                         QStringLiteral("\"%1\" cannot be imported:\n%2\nNothing was changed.")
                             .arg(shown, read.problems.join(QLatin1Char('\n'))),
                         title, msgbox::Icon::Exclamation);
            return;
        }
        set = read.set;
    }
    if (set.patterns.isEmpty()) {
        msgbox::show(m_parts.window,
                     QStringLiteral("\"%1\" holds no patterns. Nothing was changed.").arg(shown), title,
                     msgbox::Icon::Information);
        return;
    }

    const auto ask = [this, &title](const QString &name) {
        const msgbox::Answer answer = msgbox::ask(
            m_parts.window,
            QStringLiteral(
                "A pattern named \"%1\" exists already.\n\nReplace it, keep both (the imported one "
                "is renamed), or cancel the import?")
                .arg(name),
            title, msgbox::Icon::Question,
            {QStringLiteral("Replace"), QStringLiteral("Keep both"), QStringLiteral("Cancel")});
        return answer == msgbox::Answer::Yes  ? store::Clash::Replace
               : answer == msgbox::Answer::No ? store::Clash::KeepBoth
                                              : store::Clash::Cancel;
    };
    const store::Result stored = store::store(m_parts.databasePath, set, ask);
    if (stored.outcome == store::Outcome::Cancelled)
        return;
    if (!stored.ok()) {
        msgbox::show(m_parts.window, stored.message, title, msgbox::Icon::Exclamation);
        return;
    }
    if (m_parts.reload)
        m_parts.reload();
    QStringList quoted;
    for (const QString &name : stored.patterns)
        quoted << QLatin1Char('"') + name + QLatin1Char('"');
    QString text =
        QStringLiteral("Imported %1 with %2: %3.")
            .arg(count(int(stored.patterns.size()), QStringLiteral("pattern"), QStringLiteral("patterns")),
                 count(stored.steps, QStringLiteral("step"), QStringLiteral("steps")),
                 quoted.join(QStringLiteral(", ")));
    if (kind == Kind::Pattern)
        text += QStringLiteral("\nDiagrams: %1 added, %2 already there.")
                    .arg(stored.picturesAdded)
                    .arg(stored.picturesReused);
    msgbox::show(m_parts.window, text, title, msgbox::Icon::Information);
}

} // namespace vantoro
