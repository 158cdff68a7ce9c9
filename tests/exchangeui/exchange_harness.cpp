// Opens the pattern caller window with the exchange commands, for looking at
// their questions and reports by hand and for the manual's screenshots.
//   exchange_harness --access   the program folder holds an Access pattern list
//   exchange_harness --hang     an Access file on which the reader loops (the busy box and its Cancel)
//   exchange_harness --clash    a pattern file whose name is taken is imported
//   exchange_harness --busy     a CSV of a million steps is imported: the busy box
//   exchange_harness --report   a CSV of 1000 patterns with long names is imported: the report
//   exchange_harness            the window over the starter patterns, nothing more
#include "accessfixture.h"
#include "core/monotonicticker.h"
#include "core/programfolder.h"
#include "exchange/conversionprocess.h"
#include "exchange/exchangefile.h"
#include "exchange/patternstore.h"
#include "exchangeui/accessoffer.h"
#include "exchangeui/exchangecommands.h"
#include "exchangeui/filedialogs.h"
#include "fakewindows.h"
#include "pattern/patternwindow.h"
#include "patterncore/patterncaller.h"
#include "patterncore/patternqueries.h"
#include "patternfixture.h"
#include "tempprogramfolder.h"

#include <QApplication>
#include <QFile>
#include <QTimer>

using namespace vantoro;
using namespace vantoro::core;
using namespace vantoro::exchangeui;
using namespace vantoro::pattern;
using namespace vantoro::patterncore;
using namespace vantoro::test;

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const bool hang = app.arguments().contains(QStringLiteral("--hang"));
    const bool access = hang || app.arguments().contains(QStringLiteral("--access"));
    exchange::ConversionProcess::setProgram(QStringLiteral(VANTORO_CONVERT_PROGRAM));
    const bool clash = app.arguments().contains(QStringLiteral("--clash"));
    const bool busy = app.arguments().contains(QStringLiteral("--busy"));
    const bool report = app.arguments().contains(QStringLiteral("--report"));
    TempProgramFolder dir;
    const QString database = dir.file(queries::DatabaseFileName);
    const QString shared = dir.file(QStringLiteral("Pilot's Warm-up.vantoro-pattern"));
    if (hang) {
        QFile f(QStringLiteral(VANTORO_HOSTILE_FIXTURES "/access_hang.accdb"));
        f.open(QIODevice::ReadOnly);
        dir.write(queries::DatabaseFileName, f.readAll());
    } else if (access) {
        dir.write(queries::DatabaseFileName, AccessFixture().file);
    } else {
        QFile::copy(QStringLiteral(VANTORO_STARTER_DB), database);
        exchange::ExchangeSet set;
        exchange::store::collect(database, QStringLiteral("Pilot's Warm-up"), set);
        dir.write(QFileInfo(shared).fileName(), exchange::file::toBytes(set));
    }
    QString chosen = shared;
    if (busy || report) {
        QByteArray csv = "Pattern,Step,Duration,Text_Spoken,Picture_Num\r\n";
        for (int p = 0; p < 1000; ++p) {
            const QByteArray name = report ? "<b>Imported</b> pattern with a long name number " +
                                                 QByteArray::number(p) + " " + QByteArray(120, 'x')
                                           : "P" + QByteArray::number(p);
            for (int step = 1; step <= (busy ? 1000 : 1); ++step)
                csv += name + ',' + QByteArray::number(step) + ",1,x,\r\n";
        }
        chosen = dir.file(QStringLiteral("steps.csv"));
        dir.write(QStringLiteral("steps.csv"), csv);
    }
    exchangedialogs::setHandler([chosen](const exchangedialogs::Request &) { return chosen; });

    AppState state;
    FakeWindows windows;
    auto *w = new PatternWindow(state, windows, [] { return std::make_unique<FakeVoice>(); });
    w->caller().tickTimer()->stop();
    windows.pattern = w;
    ExchangeCommands::Parts parts;
    parts.window = w;
    parts.databasePath = database;
    parts.chosenPattern = [w] { return w->caller().loadedChoice(); };
    parts.reload = [w] { w->reloadDatabase(); };
    auto *commands = new ExchangeCommands(parts, w);
    QObject::connect(w, &PatternWindow::databaseAboutToOpen, w,
                     [w](const QString &path) { offerAccessConversion(w, path); });
    w->show();
    QTimer::singleShot(500, w, [w, commands, access, clash, busy, report] {
        if (access)
            w->load();
        else if (clash)
            commands->importPattern();
        else if (busy || report)
            commands->importSteps();
    });
    if (!access)
        w->load();
    return app.exec();
}
