#include "exchangeui/accessoffer.h"

#include "exchange/accessconversion.h"
#include "winsvc/messagebox.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QProgressDialog>
#include <QThread>

namespace vantoro {

using namespace exchange;

namespace {

const QString Title = QStringLiteral("Convert Pattern List");

/// Runs the conversion on a worker thread; the window stays responsive and
/// shows that it is busy.
access::Report convertInBackground(QWidget *parent, const QString &path)
{
    access::Report report;
    QThread *worker = QThread::create([&report, path] { report = access::convert(path); });
    QProgressDialog busy(QStringLiteral("Converting the Access pattern list..."), QString(), 0, 0, parent);
    busy.setWindowTitle(Title);
    busy.setWindowModality(Qt::WindowModal);
    busy.setMinimumDuration(300);
    QEventLoop loop;
    QObject::connect(worker, &QThread::finished, &loop, &QEventLoop::quit);
    worker->start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    worker->wait();
    delete worker;
    return report;
}

QString plural(int n, const QString &one, const QString &many)
{
    return QStringLiteral("%1 %2").arg(n).arg(n == 1 ? one : many);
}

} // namespace

bool offerAccessConversion(QWidget *parent, const QString &path)
{
    const access::Format format = access::detect(path);
    if (format == access::Format::None)
        return false;
    const QString file = QFileInfo(path).fileName();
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

    const access::Report report = convertInBackground(parent, path);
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
