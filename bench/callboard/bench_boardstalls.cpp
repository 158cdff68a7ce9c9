// How long the call board stops the window thread while it calls through
// figures that are slow to show, at 1920 x 1080: a stored PNG of 5600 x 5600,
// a figure script of 2,000 tokens (at the reader's limit) and a PNG of
// 7000 x 7000; and opening a board whose stored size is 100000 x 100000.
// Goal: no stall over 100 ms; the board no larger than the screen.
#include "benchsupport.h"
#include "callboard/boardlayout.h"
#include "callboard/boardsettings.h"
#include "callboard/callboard.h"
#include "core/monotonicticker.h"
#include "core/programfolder.h"
#include "patterncore/callingcommands.h"
#include "patterncore/patterncaller.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <functional>

using namespace vantoro;

namespace {

/// The longest gap between beats of a 5 ms timer while `work` runs and then
/// until `done` is true.
qint64 longestStall(const std::function<void()> &work, const std::function<bool()> &done)
{
    QElapsedTimer clock;
    // Both count from the clock's start, so work that blocks for 180 ms before the first beat is
    // recorded as a gap of 180.
    qint64 last = 0, longest = 0;
    QTimer beat;
    beat.setInterval(5);
    QObject::connect(&beat, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        longest = std::max(longest, now - last);
        last = now;
    });
    clock.start();
    beat.start();
    work();
    // No beat can fire while work() holds the thread. This pass lets an overdue one run even when
    // done() is already true and the loop below is skipped.
    QCoreApplication::processEvents();
    // Sleeps between events instead of spinning, and gives up after 30 s whether or not done()
    // holds.
    while (!done() && clock.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    // The time since the last beat counts too, or a stall at the very end would be missed.
    longest = std::max(longest, clock.elapsed() - last);
    return longest;
}

// The drawing scales with the side: at 5600 the circle starts at 800, is 4000 across and has a pen
// of 37 pixels. At four bytes a pixel that image takes about 125 MB unpacked, however small its
// PNG is.
QByteArray png(int side)
{
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setPen(QPen(Qt::black, side / 150));
    p.drawEllipse(QRect(side / 7, side / 7, side * 5 / 7, side * 5 / 7));
    p.drawLine(0, side / 2, side, side / 2);
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Binds the values to the placeholders in order. A failure ends the process, since timings over a
// half-filled database would mean nothing.
void exec(QSqlDatabase &db, const QString &sql, const QVariantList &values = {})
{
    QSqlQuery q(db);
    q.prepare(sql);
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec())
        std::fprintf(stderr, "fixture statement failed\n"), std::exit(1);
}

QString rollsScript()
{
    QString script = QStringLiteral("L1");
    // One token before the loop, 999 pairs in it and one token after it: 1 + 1998 + 1 = 2000.
    for (int i = 1; i < 1000; ++i)
        script += QStringLiteral(" R1/2 L1");
    return script + QStringLiteral(" R1/2"); // 2,000 tokens
}

} // namespace

int main(int argc, char **argv)
{
    bench::prepareWindowBench();
    QApplication app(argc, argv);
    bench::refuseMessageBoxes();
    QTemporaryDir folder;
    qputenv("VANTORO_HOME", folder.path().toLocal8Bit());
    const QString path = bench::makeDatabase(folder.path(), 1, 4, 0);
    // Indexed by the number of the call, so the order must match the picture IDs 1 to 3 filled in
    // below.
    const char *what[] = {"stored PNG of 5600 x 5600", "figure script of 2,000 tokens",
                          "stored PNG of 7000 x 7000"};
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fixture"));
        db.setDatabaseName(path);
        db.open();
        exec(db, QStringLiteral("DELETE FROM Picture_List"));
        exec(db, QStringLiteral("CREATE TABLE IF NOT EXISTS Figure_Script (Picture_ID integer primary key, "
                                "Script text)"));
        exec(db, QStringLiteral("INSERT INTO Picture_List (ID, Description, Picture) VALUES (1, 'a', ?)"),
             {png(5600)});
        exec(db, QStringLiteral("INSERT INTO Picture_List (ID, Description, Picture) VALUES (2, 'b', NULL)"));
        exec(db, QStringLiteral("INSERT INTO Figure_Script VALUES (2, ?)"), {rollsScript()});
        exec(db, QStringLiteral("INSERT INTO Picture_List (ID, Description, Picture) VALUES (3, 'c', ?)"),
             {png(7000)});
        // Ties each step to the picture of its own number, so that successive calls go through the
        // three figures in order.
        exec(db, QStringLiteral("UPDATE Pattern_List SET Picture_Num = Step"));
        db.close();
    }
    // Done only after the block above has destroyed its handle: Qt warns that a connection is
    // still in use when it is removed while a handle exists.
    QSqlDatabase::removeDatabase(QStringLiteral("fixture"));

    AppState state;
    PatternCaller caller(state);
    // From here only the tick() calls below advance the calling. A running timer could call
    // another step from the event loop inside longestStall().
    caller.tickTimer()->stop();
    const QStringList names = caller.open(
        path, [](const patternerror::Failure &f) { std::fprintf(stderr, "%s\n", qPrintable(f.message())); });
    caller.startVoice([] { return std::make_unique<bench::SilentVoice>(); });
    const QString pattern = names.value(0);
    caller.choosePattern(pattern);

    {
        CallBoard board(caller);
        board.resize(1920, 1080);
        BoardFigures &figures = board.figures();
        QWidget *view = board.findChild<QWidget *>(QStringLiteral("boardView"));
        // Worked out afresh on each call, because showing the board can resize the view. The size
        // must equal the one the board asks its figures for, or settled() stays false until the
        // time limit.
        const auto card = [view] {
            return BoardLayout::layout(view->size()).figureCard.size() - QSize(12, 12);
        };
        // Shown: the figure called is ready at the size the board draws it.
        auto settled = [&] {
            const qint16 n = board.largeDiagram();
            return view->isVisible() && !figures.image(n, card()).isNull() && !figures.isPending(n);
        };
        QElapsedTimer shown;
        shown.start();
        const qint64 opening = longestStall([&] { board.show(); }, settled);
        std::printf(
            "board of %d x %d, opened on the %s: longest stall %lld ms (goal 100), shown after %lld ms\n",
            board.width(), board.height(), what[0], opening, shown.elapsed());
        caller.commands().startStop(pattern, 95); // every step due at second 1
        for (int step = 0; step < 3; ++step) {
            shown.restart();
            const qint64 stall = longestStall([&] { caller.commands().tick(); }, settled);
            std::printf(
                "  calling the %s (diagram %d): longest stall %lld ms (goal 100), shown after %lld ms\n",
                what[step], int(board.largeDiagram()), stall, shown.elapsed());
        }
        board.close();
    }

    QFile ini(ProgramFolder::file(boardsettings::FileName));
    // Written after the first board is destroyed, so nothing it does on closing can replace these
    // values, and closed before load() reads them.
    ini.open(QIODevice::WriteOnly);
    // The stored rectangle runs from -49000 to 51000 both ways, so it surrounds a screen at the
    // origin.
    ini.write("[Call Board]\nLeft=-49000\nTop=-49000\nWidth=100000\nHeight=100000\n");
    ini.close();
    CallBoard huge(caller);
    // The second function is true at once, so this covers load(), show() and one pass of the event
    // loop.
    const qint64 open = longestStall(
        [&] {
            huge.load();
            huge.show();
        },
        [] { return true; });
    std::printf("opening a board stored at 100000 x 100000: longest stall %lld ms (goal 100), %d x %d on a "
                "screen of %d x %d\n",
                open, huge.width(), huge.height(), huge.screen()->availableGeometry().width(),
                huge.screen()->availableGeometry().height());
    return 0;
}
