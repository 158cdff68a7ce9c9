#include "exchangeui/accessoffer.h"

#include "exchange/accessconversion.h"
#include "exchange/conversionprocess.h"
#include "winsvc/messagebox.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QLockFile>
#include <QProgressDialog>
#include <QTimer>

namespace vantoro {

using namespace exchange;

namespace {

const QString Title = QStringLiteral("Convert Pattern List");
/// The busy box appears only when a conversion takes a moment.
constexpr int BusyBoxDelay = 300;

struct Outcome {
    access::Report report;
    access::Recovery recovery;
};

/// Runs the conversion program and waits for it in an event loop of its
/// own: the windows keep drawing, the timer keeps counting, and the busy
/// box's Cancel ends the conversion program at once.
Outcome convertInOwnProcess(QWidget *parent, const QString &path)
{
    Outcome outcome;
    ConversionProcess process;
    QProgressDialog busy(QStringLiteral("Converting the Access pattern list..."), QStringLiteral("Cancel"), 0,
                         0, parent);
    busy.setObjectName(QStringLiteral("AccessConversionBusy"));
    busy.setWindowTitle(Title);
    busy.setWindowModality(Qt::ApplicationModal);
    busy.setAutoReset(false);
    busy.setAutoClose(false);
    busy.setMinimumDuration(BusyBoxDelay);
    QEventLoop loop;
    bool done = false;
    QObject::connect(&busy, &QProgressDialog::canceled, &process, &ConversionProcess::cancel);
    QObject::connect(&process, &ConversionProcess::finished, &loop,
                     [&](const access::Report &report, const access::Recovery &recovery) {
                         outcome = {report, recovery};
                         done = true;
                         loop.quit();
                     });
    QTimer::singleShot(BusyBoxDelay, &busy, [&busy, &process] {
        if (process.isRunning())
            busy.show();
    });
    process.start(path); // reports from the event loop, even when it cannot start
    loop.exec();
    busy.hide();
    if (!done) {
        // The program is ending: the conversion program goes with it, and
        // what it left is undone when `process` goes.
        outcome.report.cancelled = true;
    }
    return outcome;
}

QString plural(int n, const QString &one, const QString &many)
{
    return QStringLiteral("%1 %2").arg(n).arg(n == 1 ? one : many);
}

/// Tells what became of a conversion that was cut short. True when the
/// pattern database is the converted one now.
bool reportRecovery(QWidget *parent, const access::Recovery &recovery, const QString &file)
{
    switch (recovery.outcome) {
    case access::Recovery::Outcome::Nothing:
        return false;
    case access::Recovery::Outcome::Finished:
        msgbox::show(
            parent,
            QStringLiteral("A conversion of the Access pattern list was cut short; it has been "
                           "finished now.") +
                (recovery.originalName.isEmpty()
                     ? QString()
                     : QStringLiteral(" The original is kept as \"%1\".").arg(recovery.originalName)),
            Title, msgbox::Icon::Information);
        return true;
    case access::Recovery::Outcome::Undone:
        msgbox::show(parent,
                     QStringLiteral("A conversion of the Access pattern list was cut short; it has been "
                                    "undone, and \"%1\" is the Access original as it was.")
                         .arg(file),
                     Title, msgbox::Icon::Information);
        return false;
    case access::Recovery::Outcome::Failed:
        msgbox::show(parent,
                     QStringLiteral("A conversion of the Access pattern list was cut short, and it could be "
                                    "neither finished nor undone: %1. No file was deleted.")
                         .arg(recovery.error),
                     Title, msgbox::Icon::Exclamation);
        return false;
    }
    return false;
}

} // namespace

bool offerAccessConversion(QWidget *parent, const QString &path)
{
    const access::WorkFiles files(path);
    const QString file = QFileInfo(path).fileName();
    const bool leftOver = QFileInfo::exists(files.journal) || QFileInfo::exists(files.temporary) ||
                          QFileInfo::exists(files.temporary + QStringLiteral("-journal"));
    // A lock left by a program that was killed is cleared on the way.
    if (!leftOver && !QFileInfo::exists(files.lock) && access::detect(path) == access::Format::None)
        return false;

    // One program converts at a time; what another one is doing is left to it.
    QLockFile lock(files.lock);
    lock.setStaleLockTime(0); // held while its program lives, however long that is
    if (!lock.tryLock(0) && lock.error() == QLockFile::LockFailedError) {
        if (access::detect(path) != access::Format::None)
            msgbox::show(
                parent,
                QStringLiteral("Another Vantoro is converting the Access pattern list \"%1\" just now. "
                               "Open Pattern Calling again when it has finished.")
                    .arg(file),
                Title, msgbox::Icon::Exclamation);
        return false;
    }
    bool converted = leftOver && reportRecovery(parent, access::recover(path), file);

    const access::Format format = access::detect(path);
    if (format == access::Format::None)
        return converted;
    if (!access::canRead()) {
        msgbox::show(
            parent,
            QStringLiteral("This pattern list is an Access database (%1), and this build of Vantoro cannot "
                           "convert it. \"%2\" was left as it is.")
                .arg(access::formatName(format), file),
            Title, msgbox::Icon::Exclamation);
        return false;
    }
    const QString kept = access::keptName(path);
    const msgbox::Answer answer = msgbox::show(
        parent,
        QStringLiteral("This pattern list is an Access database. Convert it for Vantoro? The original "
                       "is kept as \"%1\".")
            .arg(kept),
        Title, msgbox::Icon::Question, msgbox::Buttons::YesNo);
    if (answer != msgbox::Answer::Yes)
        return false;

    const Outcome outcome = convertInOwnProcess(parent, path);
    const access::Report &report = outcome.report;
    if (!report.ok) {
        if (outcome.recovery.outcome != access::Recovery::Outcome::Nothing &&
            outcome.recovery.outcome != access::Recovery::Outcome::Undone)
            return reportRecovery(parent, outcome.recovery, file);
        if (report.cancelled)
            return false;
    }
    if (report.damaged) {
        msgbox::show(parent,
                     QStringLiteral("The Access file could not be read: it looks damaged (%1). \"%2\" is "
                                    "where and as it was.")
                         .arg(report.error, file),
                     Title, msgbox::Icon::Exclamation);
        return false;
    }
    if (report.noPatternTables) {
        msgbox::show(parent,
                     QStringLiteral("\"%1\" is an Access database, but it holds no pattern list: the tables "
                                    "Pattern_List and Picture_List are missing. The file was left as it is.")
                         .arg(file),
                     Title, msgbox::Icon::Exclamation);
        return false;
    }
    if (!report.ok) {
        msgbox::show(
            parent,
            QStringLiteral("The Access pattern list could not be converted: %1 failed (%2). \"%3\" is "
                           "where and as it was.")
                .arg(access::stepName(report.failedStep), report.error, file),
            Title, msgbox::Icon::Exclamation);
        return false;
    }
    QString text = QStringLiteral("The Access pattern list was converted: %1 with %2, and %3.")
                       .arg(plural(report.patterns, QStringLiteral("pattern"), QStringLiteral("patterns")),
                            plural(report.steps, QStringLiteral("step"), QStringLiteral("steps")),
                            plural(report.pictures, QStringLiteral("picture"), QStringLiteral("pictures")));
    if (report.unwrapped > 0)
        text += QStringLiteral("\n%1 taken out of its OLE wrapping.")
                    .arg(plural(report.unwrapped, QStringLiteral("picture was"),
                                QStringLiteral("pictures were")));
    if (report.skipped.isEmpty())
        text += QStringLiteral("\nNothing was skipped.");
    else
        text += QStringLiteral("\nSkipped: ") + report.skipped.join(QStringLiteral("; ")) + QLatin1Char('.');
    text += QStringLiteral("\nThe original is kept as \"%1\".").arg(report.originalName);
    msgbox::show(parent, text, Title, msgbox::Icon::Information);
    return true;
}

} // namespace vantoro
