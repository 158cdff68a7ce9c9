#include "exchangeui/exchangecommands.h"

#include "core/settingsfile.h"
#include "exchange/exchangefile.h"
#include "exchange/exchangeio.h"
#include "exchange/patternstore.h"
#include "exchange/stepscsv.h"
#include "exchangeui/busywork.h"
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

#include <memory>
#include <optional>

using namespace vantoro::core;
using namespace vantoro::patterncore;
using namespace vantoro::winsvc;

namespace vantoro::exchangeui {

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

/// A name shown in a box is cut after this many characters: the box must fit on the screen.
constexpr int ShownNameChars = 60;
/// Problems listed in a report; the rest are counted.
constexpr int ListedProblems = 20;

/// The first problems, one a line, and how many more there are.
QString listedProblems(const QStringList &problems, bool stoppedEarly)
{
    QString out = problems.mid(0, ListedProblems).join(QLatin1Char('\n'));
    const qsizetype more = problems.size() - ListedProblems;
    if (more > 0)
        out += QStringLiteral("\nand %1 more").arg(more);
    if (stoppedEarly)
        out += QStringLiteral("; the file was not checked further");
    return out;
}

/// The clash question of every import: Replace / Keep both / Cancel. While
/// more clashes follow, it offers to do the same for them, so that a file of
/// many known patterns asks once.
store::AskClash clashQuestion(QWidget *window, const QString &title)
{
    auto forAll = std::make_shared<std::optional<store::Clash>>();
    return [window, title, forAll](const QString &name, int others) {
        if (*forAll)
            return **forAll;
        const QString text =
            QStringLiteral("A pattern named \"%1\" exists already.\n\nReplace it, keep both (the "
                           "imported one is renamed), or cancel the import?")
                .arg(elided(name, ShownNameChars));
        const QString forOthers =
            others == 0 ? QString()
            : others == 1
                ? QStringLiteral("Do the same for the other pattern that exists already")
                : QStringLiteral("Do the same for the %1 other patterns that exist already").arg(others);
        bool same = false;
        const msgbox::Answer answer =
            msgbox::ask(window, text, title, msgbox::Icon::Question,
                        {QStringLiteral("Replace"), QStringLiteral("Keep both"), QStringLiteral("Cancel")},
                        forOthers, &same);
        const store::Clash clash = answer == msgbox::Answer::Yes  ? store::Clash::Replace
                                   : answer == msgbox::Answer::No ? store::Clash::KeepBoth
                                                                  : store::Clash::Cancel;
        if (same && clash != store::Clash::Cancel)
            *forAll = clash;
        return clash;
    };
}

} // namespace

struct ExchangeCommands::Job {
    Kind kind = Kind::Pattern;
    QString title;
    QString choice; ///< the pattern to export; empty: every pattern
    QString path;
    QString shown; ///< the path as the user reads it
    ExchangeSet set;
    // Export
    store::Result collect;
    bool writeTried = false;
    bool writeOk = false;
    // Import
    QStringList problems; ///< what is wrong with the file
    bool stoppedEarly = false;
    /// A pattern file's names and counts: it is read again while it is written.
    QStringList names;
    int steps = 0;
    store::Result taken;
    QStringList takenNames;
    store::Plan plan;
    store::Result stored;
};

ExchangeCommands::ExchangeCommands(Parts parts, QObject *parent) : QObject(parent), m_parts(std::move(parts))
{
}

ExchangeCommands::~ExchangeCommands() = default;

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

bool ExchangeCommands::isBusy() const
{
    return m_work != nullptr;
}

BusyWork *ExchangeCommands::work() const
{
    return m_work.get();
}

QString ExchangeCommands::startFolder() const
{
    if (!m_lastFolder.isEmpty())
        return m_lastFolder;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return documents.isEmpty() ? QDir::homePath() : documents;
}

void ExchangeCommands::run(const QString &title, const QString &text,
                           std::function<void(const std::function<bool()> &)> work,
                           const std::function<void(bool)> &then)
{
    m_work = std::make_unique<BusyWork>(m_parts.window, title, text, std::move(work));
    connect(m_work.get(), &BusyWork::finished, this, [this, then](bool cancelled) {
        // The next step may start work of its own: this one goes once its signal is done.
        m_work.release()->deleteLater();
        then(cancelled);
    });
    m_work->start();
}

void ExchangeCommands::end()
{
    emit commandEnded();
}

void ExchangeCommands::exportAs(Kind kind)
{
    if (isBusy())
        return;
    auto job = std::make_shared<Job>();
    job->kind = kind;
    job->title = kind == Kind::Pattern ? ExportPatternTitle : ExportStepsTitle;
    job->choice = m_parts.chosenPattern ? m_parts.chosenPattern() : QString();
    if (job->choice == selection::AllPatterns || job->choice == selection::Prompt)
        job->choice.clear();
    const QString database = m_parts.databasePath;
    run(
        job->title, QStringLiteral("Reading the patterns..."),
        [job, database](const IsCancelled &cancelled) {
            job->collect = store::collect(database, job->choice, job->set, cancelled);
        },
        [this, job](bool cancelled) { collected(job, cancelled); });
}

void ExchangeCommands::collected(const std::shared_ptr<Job> &job, bool cancelled)
{
    if (cancelled)
        return end();
    if (!job->collect.ok()) {
        msgbox::show(m_parts.window, job->collect.message, job->title, msgbox::Icon::Exclamation);
        return end();
    }
    if (job->set.patterns.isEmpty()) {
        msgbox::show(m_parts.window, QStringLiteral("There are no patterns to export."), job->title,
                     msgbox::Icon::Information);
        return end();
    }
    const QString suffix =
        job->kind == Kind::Pattern ? QStringLiteral(".vantoro-pattern") : QStringLiteral(".csv");
    exchangedialogs::Request request;
    request.save = true;
    request.title = job->title;
    request.fileName = QDir(startFolder()).filePath(fileNameFor(job->choice) + suffix);
    request.filter = job->kind == Kind::Pattern ? PatternFilter : CsvFilter;
    job->path = exchangedialogs::choose(m_parts.window, request);
    if (job->path.isEmpty())
        return end();
    if (QFileInfo(job->path).suffix().isEmpty())
        job->path += suffix;
    m_lastFolder = QFileInfo(job->path).absolutePath();
    job->shown = QDir::toNativeSeparators(job->path);
    run(
        job->title, QStringLiteral("Writing \"%1\"...").arg(elided(QFileInfo(job->path).fileName(), 60)),
        [job](const IsCancelled &isCancelled) {
            const QByteArray bytes =
                job->kind == Kind::Pattern ? file::toBytes(job->set) : csv::toBytes(job->set);
            if (isCancelled())
                return;
            job->writeTried = true;
            job->writeOk = settingsfile::writeFile(job->path, bytes);
        },
        [this, job](bool wasCancelled) { written(job, wasCancelled); });
}

void ExchangeCommands::written(const std::shared_ptr<Job> &job, bool)
{
    if (!job->writeTried)
        return end();
    if (!job->writeOk) {
        msgbox::show(m_parts.window,
                     QStringLiteral("\"%1\" could not be written. Nothing was exported.").arg(job->shown),
                     job->title, msgbox::Icon::Exclamation);
        return end();
    }
    const ExchangeSet &set = job->set;
    QString what =
        set.patterns.size() == 1
            ? QStringLiteral("Pattern \"%1\"").arg(elided(set.patterns.first().name, ShownNameChars))
            : count(int(set.patterns.size()), QStringLiteral("pattern"), QStringLiteral("patterns"));
    what +=
        QStringLiteral(" with ") + count(set.stepCount(), QStringLiteral("step"), QStringLiteral("steps"));
    if (job->kind == Kind::Pattern)
        what += QStringLiteral(" and ") +
                count(int(set.pictures.size()), QStringLiteral("diagram"), QStringLiteral("diagrams"));
    msgbox::show(m_parts.window, QStringLiteral("%1 exported to \"%2\".").arg(what, job->shown), job->title,
                 msgbox::Icon::Information);
    end();
}

void ExchangeCommands::importFrom(Kind kind)
{
    if (isBusy())
        return;
    auto job = std::make_shared<Job>();
    job->kind = kind;
    job->title = kind == Kind::Pattern ? ImportPatternTitle : ImportStepsTitle;
    if (m_parts.isCalling && m_parts.isCalling()) {
        msgbox::show(m_parts.window, QStringLiteral("Stop calling before you import patterns."), job->title,
                     msgbox::Icon::Information);
        return end();
    }
    exchangedialogs::Request request;
    request.title = job->title;
    request.fileName = startFolder();
    request.filter = kind == Kind::Pattern ? PatternFilter : CsvFilter;
    job->path = exchangedialogs::choose(m_parts.window, request);
    if (job->path.isEmpty())
        return end();
    m_lastFolder = QFileInfo(job->path).absolutePath();
    job->shown = QDir::toNativeSeparators(job->path);
    const QString database = m_parts.databasePath;
    run(
        job->title, QStringLiteral("Reading \"%1\"...").arg(elided(QFileInfo(job->path).fileName(), 60)),
        [job, database](const IsCancelled &cancelled) {
            if (job->kind == Kind::Pattern) {
                // Checked whole first, keeping only the names: the content is
                // read again, a pattern at a time, once the questions are answered.
                MappedFile mapped;
                file::Outline r;
                r.problem = mapped.open(job->path, file::MaxFileBytes, cancelled);
                r.cancelled = mapped.cancelled();
                if (r.problem.isEmpty() && !r.cancelled)
                    r = file::outline(mapped.bytes(), cancelled);
                if (!r.ok && !r.cancelled)
                    job->problems << r.problem;
                job->names = r.names;
                job->steps = r.steps;
            } else {
                csv::ReadResult r = csv::read(job->path, cancelled);
                if (!r.cancelled)
                    job->problems = r.problems;
                job->stoppedEarly = r.stoppedEarly;
                job->set = std::move(r.set);
                for (const Pattern &p : std::as_const(job->set.patterns))
                    job->names << p.name;
                job->steps = job->set.stepCount();
            }
            if (job->problems.isEmpty() && !cancelled())
                job->taken = store::takenNames(database, job->takenNames);
        },
        [this, job](bool cancelled) { read(job, cancelled); });
}

void ExchangeCommands::read(const std::shared_ptr<Job> &job, bool cancelled)
{
    if (cancelled)
        return end();
    if (!job->problems.isEmpty()) {
        const QString text = job->kind == Kind::Pattern
                                 ? QStringLiteral("\"%1\" cannot be imported: %2.\nNothing was changed.")
                                       .arg(job->shown, job->problems.first())
                                 : QStringLiteral("\"%1\" cannot be imported:\n%2\nNothing was changed.")
                                       .arg(job->shown, listedProblems(job->problems, job->stoppedEarly));
        msgbox::show(m_parts.window, text, job->title, msgbox::Icon::Exclamation);
        return end();
    }
    if (job->names.isEmpty()) {
        msgbox::show(m_parts.window,
                     QStringLiteral("\"%1\" holds no patterns. Nothing was changed.").arg(job->shown),
                     job->title, msgbox::Icon::Information);
        return end();
    }
    if (!job->taken.ok()) {
        msgbox::show(m_parts.window, job->taken.message, job->title, msgbox::Icon::Exclamation);
        return end();
    }
    if (store::plan(job->names, job->takenNames, clashQuestion(m_parts.window, job->title), job->plan) ==
        store::Outcome::Cancelled)
        return end();
    const QString database = m_parts.databasePath;
    run(
        job->title,
        QStringLiteral("Importing %1...")
            .arg(count(job->steps, QStringLiteral("step"), QStringLiteral("steps"))),
        [job, database](const IsCancelled &isCancelled) {
            if (job->kind == Kind::Steps) {
                job->stored = store::write(database, job->set, job->plan, isCancelled);
                return;
            }
            MappedFile mapped;
            const QString problem = mapped.open(job->path, file::MaxFileBytes, isCancelled);
            if (mapped.cancelled()) {
                job->stored.outcome = store::Outcome::Cancelled;
            } else if (!problem.isEmpty()) {
                job->stored.outcome = store::Outcome::Invalid;
                job->stored.message = QStringLiteral("\"%1\" cannot be imported: %2.\nNothing was changed.")
                                          .arg(job->shown, problem);
            } else {
                file::StreamSource source(mapped.bytes());
                job->stored = store::write(database, source, job->plan, isCancelled);
            }
        },
        [this, job](bool wasCancelled) { stored(job, wasCancelled); });
}

void ExchangeCommands::stored(const std::shared_ptr<Job> &job, bool)
{
    // Cancel came too late when the transaction was committed already: then it was imported.
    const store::Result &r = job->stored;
    if (r.outcome == store::Outcome::Cancelled)
        return end();
    if (!r.ok()) {
        msgbox::show(m_parts.window, r.message, job->title, msgbox::Icon::Exclamation);
        return end();
    }
    if (m_parts.reload)
        m_parts.reload();
    QString text =
        QStringLiteral("Imported %1 with %2: %3.")
            .arg(count(int(r.patterns.size()), QStringLiteral("pattern"), QStringLiteral("patterns")),
                 count(r.steps, QStringLiteral("step"), QStringLiteral("steps")), listedNames(r.patterns));
    if (job->kind == Kind::Pattern)
        text += QStringLiteral("\nDiagrams: %1 added, %2 already there.")
                    .arg(r.picturesAdded)
                    .arg(r.picturesReused);
    msgbox::show(m_parts.window, text, job->title, msgbox::Icon::Information);
    end();
}

QString listedNames(const QStringList &names, int listed)
{
    QStringList quoted;
    for (qsizetype i = 0; i < names.size() && i < listed; ++i)
        quoted << QLatin1Char('"') + elided(names.at(i), ShownNameChars) + QLatin1Char('"');
    QString out = quoted.join(QStringLiteral(", "));
    if (names.size() > listed)
        out += QStringLiteral(" and %1 more").arg(names.size() - listed);
    return out;
}

void ExchangeCommands::importSequence()
{
    if (isBusy())
        return;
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
    // A sequence is a line: a big file, a folder, a device or a pipe is refused before it is read.
    if (const QFileInfo info(path); info.isFile() && info.size() > sequence::MaxSourceBytes) {
        refuse(QStringLiteral("the file is larger than %1 KB, too large for a sequence")
                   .arg(sequence::MaxSourceBytes / 1024));
        return;
    }
    QByteArray bytes;
    if (const QString problem = readWholeFile(path, sequence::MaxSourceBytes, bytes); !problem.isEmpty()) {
        refuse(problem);
        return;
    }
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
    if (isBusy())
        return;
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

} // namespace vantoro::exchangeui
