#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

class QWidget;

namespace vantoro {

class BusyWork;

/// The caller window's commands that take patterns out of the pattern
/// database and bring them in: the pattern exchange file, steps as CSV and
/// shared sequences.
/// Each asks for a file, reports what it did or why it did nothing, and
/// asks what to do with a pattern whose name is taken. Reading, checking and
/// writing run on a worker thread behind a busy box with Cancel; a cancelled
/// import stores nothing. One command runs at a time.
class ExchangeCommands : public QObject
{
    Q_OBJECT

public:
    struct Parts {
        QWidget *window = nullptr; ///< parent of every box and dialog
        QString databasePath;
        /// The pattern whose steps the window shows; empty or "All Patterns": every pattern.
        std::function<QString()> chosenPattern;
        /// True while a pattern is being called.
        std::function<bool()> isCalling;
        /// The database changed: the window reads it again.
        std::function<void()> reload;
        /// Chooses the pattern of this name in the window's selector.
        std::function<void(const QString &)> choosePattern;
    };

    explicit ExchangeCommands(Parts parts, QObject *parent = nullptr);
    ~ExchangeCommands() override;

    void exportPattern();
    void importPattern();
    void exportSteps();
    void importSteps();
    /// A sequence written in the letter notation pilots share, from a text
    /// or saved sequence file, or from a sequence link, becomes a pattern.
    void importSequence();
    void importSequenceLink();

    /// True while a command's work runs on the worker.
    bool isBusy() const;
    /// The running work's busy box, or null.
    BusyWork *work() const;

    /// Names listed in a report; the rest are counted.
    static constexpr int ListedNames = 20;

signals:
    /// A command has ended, whatever it came to.
    void commandEnded();

private:
    enum class Kind { Pattern, Steps };
    struct Job;
    void exportAs(Kind kind);
    void importFrom(Kind kind);
    void collected(const std::shared_ptr<Job> &job, bool cancelled);
    void written(const std::shared_ptr<Job> &job, bool cancelled);
    void read(const std::shared_ptr<Job> &job, bool cancelled);
    void stored(const std::shared_ptr<Job> &job, bool cancelled);
    /// Runs `work` behind the busy box, then `then` with whether it was cancelled.
    void run(const QString &title, const QString &text,
             std::function<void(const std::function<bool()> &)> work, const std::function<void(bool)> &then);
    void end();
    QString startFolder() const;
    void importSequenceText(const QString &title, const QString &line, const QString &defaultName);

    Parts m_parts;
    QString m_lastFolder;
    std::unique_ptr<BusyWork> m_work;
};

/// "a", "b" and "c" as a report lists them: at most `listed` of them, each in
/// quotes, and "and 980 more" for the rest.
QString listedNames(const QStringList &names, int listed = ExchangeCommands::ListedNames);

} // namespace vantoro
