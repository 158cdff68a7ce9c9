// How long the pattern caller window stops answering:
//  1. a 50 MB diagram picture (4096 x 4096 BMP): opening the window on the
//     picture library, and calling the step that shows it. Goal: no stall of
//     the user-interface thread over 100 ms.
//  2. the pattern database locked by another program ("BEGIN EXCLUSIVE"):
//     opening the window, choosing a pattern, a speed change and Start with a
//     pattern of 108 steps. Goal: each waits for the lock once, 0.5 s at most.
#include "benchsupport.h"
#include "callingengine.h"
#include "datasource.h"
#include "messagebox.h"
#include "monotonicticker.h"
#include "patterncaller.h"
#include "patternwindow.h"
#include "picturebox.h"
#include "programfolder.h"

#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QElapsedTimer>
#include <QImage>
#include <QScrollBar>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

using namespace vantoro;

namespace {

/// The longest gap between beats of a 5 ms timer while `work` runs and then
/// until `done` is true.
qint64 longestStall(const std::function<void()> &work, const std::function<bool()> &done)
{
    QElapsedTimer clock;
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
    QCoreApplication::processEvents();
    while (!done() && clock.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    longest = std::max(longest, clock.elapsed() - last);
    return longest;
}

QByteArray bigBmp()
{
    QImage image(4096, 4096, QImage::Format_RGB888);
    image.fill(Qt::darkBlue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

void exec(const QString &connection, const QString &sql, const QVariantList &values = {})
{
    QSqlQuery q(QSqlDatabase::database(connection));
    q.prepare(sql);
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec())
        std::fprintf(stderr, "fixture statement failed\n"), std::exit(1);
}

} // namespace

int main(int argc, char **argv)
{
    bench::prepareWindowBench();
    QApplication app(argc, argv);
    QTemporaryDir dir;
    qputenv("VANTORO_HOME", dir.path().toLocal8Bit());
    ProgramFolder::reset();
    const QString path = bench::makeDatabase(dir.path(), 1, 108, 0);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "fixture");
        db.setDatabaseName(path);
        db.open();
        const QByteArray bmp = bigBmp();
        std::printf("picture: %.1f MB\n", bmp.size() / 1048576.0);
        exec("fixture", "DELETE FROM Picture_List");
        exec("fixture", "INSERT INTO Picture_List (ID, Description, Picture) VALUES (1, 'large', ?)", {bmp});
        exec("fixture", "UPDATE Pattern_List SET Picture_Num = 1");
    }
    QSqlDatabase::removeDatabase("fixture");

    AppState state;
    state.ShowAresti = True;
    NoProgramWindows windows;
    auto voice = [] { return std::make_unique<bench::SilentVoice>(); };

    // 1. The large picture.
    {
        std::unique_ptr<PatternWindow> w;
        auto library = [&] { return w->findChild<PictureBox *>("Picture1"); };
        const qint64 open = longestStall(
            [&] {
                w = std::make_unique<PatternWindow>(state, windows, voice);
                w->caller().tickTimer()->stop();
                w->load();
                w->show();
            },
            [&] { return !library()->isDecoding(); });
        std::printf("open on the picture library: longest stall %lld ms (goal 100)\n", open);

        auto *choice = w->findChild<QComboBox *>("Combo1");
        choice->setCurrentIndex(1);
        w->caller().choosePattern(choice->currentText());
        w->caller().engine().startStopCalling(95); // every step due at second 1
        auto *current = w->findChild<PictureBox *>("Picture2");
        auto *next = w->findChild<PictureBox *>("Picture3");
        const qint64 call = longestStall([&] { w->caller().engine().tick(); },
                                         [&] { return !current->isDecoding() && !next->isDecoding(); });
        std::printf("calling a step with the picture: longest stall %lld ms (goal 100)\n", call);
    }

    // 2. The locked file.
    {
        msgbox::setHandler([](const msgbox::Request &) { return msgbox::Answer::Ok; });
        QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "other");
        other.setDatabaseName(path);
        other.open();
        auto w = std::make_unique<PatternWindow>(state, windows, voice);
        w->caller().tickTimer()->stop();
        w->load();
        auto *choice = w->findChild<QComboBox *>("Combo1");
        choice->setCurrentIndex(1);
        w->caller().choosePattern(choice->currentText());
        QSqlQuery(other).exec("BEGIN EXCLUSIVE");
        QElapsedTimer clock;
        auto timed = [&](const char *what, const std::function<void()> &work) {
            clock.start();
            work();
            std::printf("locked file, %s: %lld ms (goal 500 + work)\n", what, clock.elapsed());
        };
        timed("choosing a pattern", [&] { w->caller().choosePattern(choice->currentText()); });
        timed("speed change, 108 steps", [&] { w->findChild<QScrollBar *>("HScroll1")->setValue(-30); });
        timed("Start, 108 steps", [&] { w->caller().engine().startStopCalling(-30); });
        w.reset();
        timed("opening the window", [&] {
            w = std::make_unique<PatternWindow>(state, windows, voice);
            w->caller().tickTimer()->stop();
            w->load();
        });
        w.reset();
        QSqlQuery(other).exec("ROLLBACK");
        other.close();
    }
    QSqlDatabase::removeDatabase("other");
    return 0;
}
