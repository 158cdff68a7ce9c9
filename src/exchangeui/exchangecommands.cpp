#include "exchangeui/exchangecommands.h"

#include "core/settingsfile.h"
#include "exchange/exchangefile.h"
#include "exchange/patternstore.h"
#include "exchange/stepscsv.h"
#include "exchangeui/filedialogs.h"
#include "exchangeui/sequenceset.h"
#include "patterncore/patternselection.h"
#include "sequence/sequencepattern.h"
#include "sequence/sequencesource.h"
#include "winsvc/messagebox.h"

#include <QDir>
#include <QFile>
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
const QString ImportSequenceTitle = QStringLiteral("Import Sequence");
const QString ImportLinkTitle = QStringLiteral("Import Sequence Link");
const QString SequenceFilter = QStringLiteral("Sequences (*.seq *.txt);;All files (*)");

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

/// The clash question of every import: Replace / Keep both / Cancel.
store::AskClash clashQuestion(QWidget *window, const QString &title)
{
    return [window, title](const QString &name) {
        const msgbox::Answer answer = msgbox::ask(
            window,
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

    const store::Result stored =
        store::store(m_parts.databasePath, set, clashQuestion(m_parts.window, title));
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

void ExchangeCommands::importSequence()
{
    if (m_parts.isCalling && m_parts.isCalling()) {
        msgbox::show(m_parts.window, QStringLiteral("Stop calling before you import patterns."),
                     ImportSequenceTitle, msgbox::Icon::Information);
        return;
    }
    exchangedialogs::Request request;
    request.title = ImportSequenceTitle;
    request.fileName = startFolder();
    request.filter = SequenceFilter;
    const QString path = exchangedialogs::choose(m_parts.window, request);
    if (path.isEmpty())
        return;
    m_lastFolder = QFileInfo(path).absolutePath();
    const QString shown = QDir::toNativeSeparators(path);
    const auto refuse = [&](const QString &why) {
        msgbox::show(m_parts.window,
                     QStringLiteral("\"%1\" cannot be imported: %2.\nNothing was changed.").arg(shown, why),
                     ImportSequenceTitle, msgbox::Icon::Exclamation);
    };
    // A sequence is a line; a big file is refused before it is read.
    QFile file(path);
    if (file.size() > sequence::MaxSourceBytes) {
        refuse(QStringLiteral("the file is larger than %1 KB, too large for a sequence")
                   .arg(sequence::MaxSourceBytes / 1024));
        return;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        refuse(file.errorString());
        return;
    }
    const QByteArray bytes = file.read(sequence::MaxSourceBytes + 1);
    const sequence::SourceResult read = sequence::readFile(bytes);
    if (!read.ok) {
        refuse(read.error);
        return;
    }
    const QString fromFields = read.source.defaultName();
    importSequenceText(ImportSequenceTitle, read.source.text,
                       fromFields.isEmpty() ? QFileInfo(path).completeBaseName() : fromFields);
}

void ExchangeCommands::importSequenceLink()
{
    if (m_parts.isCalling && m_parts.isCalling()) {
        msgbox::show(m_parts.window, QStringLiteral("Stop calling before you import patterns."),
                     ImportLinkTitle, msgbox::Icon::Information);
        return;
    }
    exchangedialogs::TextRequest request;
    request.title = ImportLinkTitle;
    request.label = QStringLiteral("Paste the sequence link (https://openaero.net/?s=...):");
    request.name = QStringLiteral("txtSequenceLink");
    const std::optional<QString> link = exchangedialogs::askText(m_parts.window, request);
    if (!link || link->trimmed().isEmpty())
        return;
    const sequence::SourceResult read = sequence::readLink(*link);
    if (!read.ok) {
        msgbox::show(m_parts.window,
                     QStringLiteral("The link cannot be imported: %1.\nNothing was changed.").arg(read.error),
                     ImportLinkTitle, msgbox::Icon::Exclamation);
        return;
    }
    const QString name = read.source.defaultName();
    importSequenceText(ImportLinkTitle, read.source.text, name.isEmpty() ? QStringLiteral("Sequence") : name);
}

void ExchangeCommands::importSequenceText(const QString &title, const QString &line,
                                          const QString &defaultName)
{
    const sequence::PatternResult built = sequence::buildPattern(line);
    if (!built.ok) {
        msgbox::show(
            m_parts.window,
            QStringLiteral("The sequence cannot be imported:\n%1.\nNothing was changed.").arg(built.error),
            title, msgbox::Icon::Exclamation);
        return;
    }

    exchangedialogs::TextRequest ask;
    ask.title = title;
    ask.label = QStringLiteral("Name of the new pattern (%1):")
                    .arg(count(int(built.steps.size()), QStringLiteral("figure"), QStringLiteral("figures")));
    ask.text = defaultName;
    ask.name = QStringLiteral("txtPatternName");
    std::optional<QString> name = exchangedialogs::askText(m_parts.window, ask);
    while (name && name->trimmed().isEmpty()) {
        msgbox::show(m_parts.window, QStringLiteral("A pattern needs a name."), title,
                     msgbox::Icon::Information);
        name = exchangedialogs::askText(m_parts.window, ask);
    }
    if (!name)
        return;

    const ExchangeSet set = sequenceSet(built, name->trimmed());
    const QString chosenName = name->trimmed();

    const store::Result stored =
        store::store(m_parts.databasePath, set, clashQuestion(m_parts.window, title));
    if (stored.outcome == store::Outcome::Cancelled)
        return;
    if (!stored.ok()) {
        msgbox::show(m_parts.window, stored.message, title, msgbox::Icon::Exclamation);
        return;
    }
    if (m_parts.reload)
        m_parts.reload();
    const QString storedName = stored.patterns.value(0, chosenName);
    if (m_parts.choosePattern)
        m_parts.choosePattern(storedName);
    QString text = QStringLiteral("Imported \"%1\" with %2, each drawn with its call and an estimated time.")
                       .arg(storedName, count(stored.steps, QStringLiteral("step"), QStringLiteral("steps")));
    if (!built.joinProblems.isEmpty())
        text += QStringLiteral("\n\nCheck these against the sequence card:\n") +
                built.joinProblems.join(QLatin1Char('\n'));
    msgbox::show(m_parts.window, text, title, msgbox::Icon::Information);
}

} // namespace vantoro
