// How long the pattern caller window stops answering:
//  1. large diagram pictures: a 50 MB BMP of 4096 x 4096, a PNG of about
//     2 MB holding 20000 x 20000 pixels (not shown: above the limit), and a
//     PNG of 49 million pixels, the most that is shown. Opening the window on
//     the picture library, and calling the step that shows the picture as the
//     current and the next diagram. Goal: no stall of the user-interface
//     thread over 100 ms.
//  2. the pattern database locked by another program ("BEGIN EXCLUSIVE"):
//     opening the window, choosing a pattern, a speed change and Start with a
//     pattern of 108 steps. Goal: each waits for the lock once, 0.5 s at most.
//  3. a spoken text of 1 MB (a step of three, with the "Followed by" option,
//     spoken by the program's own voice): choosing the pattern, and each call.
//     Goal: no stall over 100 ms.
//  4. imports: a pattern exchange file of a million steps (1000 patterns of
//     1000 steps), stored whole, a pattern exchange file of about 500 MB of
//     long spoken texts (1000 patterns of 50 steps of 10,000 characters),
//     and a CSV of 64 MB of bad lines. Goal: no stall over 100 ms while they
//     are read and stored, and less than 1 GB of memory at the most (the
//     process's peak resident size while the import ran, from
//     /proc/self/status and from getrusage(); the mapped file's pages
//     count in it). Each import goes into a copy of the small database.
// Arguments: the parts to run ("pictures", "locked", "text", "imports"); all without any.
#include "benchsupport.h"
#include "core/monotonicticker.h"
#include "core/programfolder.h"
#include "exchangeui/exchangecommands.h"
#include "exchangeui/filedialogs.h"
#include "pattern/patternwindow.h"
#include "pattern/picturebox.h"
#include "patterncore/callingengine.h"
#include "patterncore/datasource.h"
#include "patterncore/patterncaller.h"
#include "speech/espeakvoice.h"
#include "winsvc/messagebox.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <malloc.h>
#include <sys/resource.h>
#ifdef VANTORO_BENCH_ZLIB
#include <zlib.h>
#endif

using namespace vantoro;
using namespace vantoro::speech;
using namespace vantoro::core;
using namespace vantoro::exchangeui;
using namespace vantoro::pattern;
using namespace vantoro::winsvc;

namespace {

/// The longest gap between beats of a 5 ms timer while `work` runs and then
/// until `done` is true. Each beat also scales a small picture smoothly, as
/// the window does when it draws a picture larger than its box: Qt spreads
/// that over the application's global thread pool and waits for it.
qint64 longestStall(const std::function<void()> &work, const std::function<bool()> &done,
                    qint64 timeoutMs = 30000)
{
    QElapsedTimer clock;
    qint64 last = 0, longest = 0;
    QTimer beat;
    beat.setInterval(5);
    QImage probe(640, 480, QImage::Format_RGB32);
    probe.fill(Qt::gray);
    QObject::connect(&beat, &QTimer::timeout, [&] {
        if (probe.scaled(320, 240, Qt::KeepAspectRatio, Qt::SmoothTransformation).isNull())
            std::abort();
        const qint64 now = clock.elapsed();
        longest = std::max(longest, now - last);
        last = now;
    });
    clock.start();
    beat.start();
    work();
    QCoreApplication::processEvents();
    while (!done() && clock.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    longest = std::max(longest, clock.elapsed() - last);
    return longest;
}

QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

QByteArray bigBmp()
{
    QImage image(4096, 4096, QImage::Format_RGB888);
    image.fill(Qt::darkBlue);
    return encoded(image, "BMP");
}

#ifdef VANTORO_BENCH_ZLIB
void appendChunk(QByteArray &png, const char *type, const QByteArray &data)
{
    QByteArray body = QByteArray(type, 4) + data;
    const quint32 length = quint32(data.size());
    const quint32 crc =
        quint32(crc32(0, reinterpret_cast<const Bytef *>(body.constData()), uInt(body.size())));
    for (int shift = 24; shift >= 0; shift -= 8)
        png.append(char(length >> shift));
    png += body;
    for (int shift = 24; shift >= 0; shift -= 8)
        png.append(char(crc >> shift));
}

/// 20000 x 20000 pixels in 8-bit RGB, white with a line of noise every
/// 1000 rows: about 2 MB of file, 1.2 GB of pixels. Written a row at a time.
QByteArray hugePng()
{
    const int side = 20000;
    QByteArray white(1 + side * 3, char(0xff)), noise(1 + side * 3, 0);
    white[0] = noise[0] = 0; // no filter
    quint32 x = 12345;
    for (int i = 1; i < noise.size(); ++i)
        noise[i] = char((x = x * 1664525u + 1013904223u) >> 24);
    z_stream z{};
    deflateInit(&z, 9);
    QByteArray idat;
    QByteArray out(1 << 16, 0);
    for (int y = 0; y <= side; ++y) {
        const QByteArray &row = y % 1000 == 0 ? noise : white;
        z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(row.constData()));
        z.avail_in = y < side ? uInt(row.size()) : 0;
        do {
            z.next_out = reinterpret_cast<Bytef *>(out.data());
            z.avail_out = uInt(out.size());
            deflate(&z, y < side ? Z_NO_FLUSH : Z_FINISH);
            idat.append(out.constData(), out.size() - int(z.avail_out));
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    QByteArray header;
    for (int shift : {24, 16, 8, 0})
        header.append(char(quint32(side) >> shift));
    header = header + header + QByteArray("\x08\x02\x00\x00\x00", 5); // 8-bit RGB
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    appendChunk(png, "IHDR", header);
    appendChunk(png, "IDAT", idat);
    appendChunk(png, "IEND", QByteArray());
    return png;
}
#endif

/// 7000 x 7000 pixels, a diagram-like drawing.
QByteArray maxPng()
{
    QImage image(7000, 7000, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setPen(QPen(Qt::black, 40));
    p.drawEllipse(QRect(1000, 1000, 5000, 5000));
    p.drawLine(0, 3500, 7000, 3500);
    p.end();
    return encoded(image, "PNG");
}

/// The process's peak memory since the last resetPeakMemory() ("VmHWM"), or
/// what it holds now ("VmRSS"), in MB.
long memoryMb(const char *which = "VmHWM:")
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(which))
            return line.mid(6).trimmed().split(' ').first().toLong() / 1024;
    return -1;
}

void resetPeakMemory()
{
    malloc_trim(0); // what an earlier case freed is not counted again
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

/// A pattern exchange file of `patterns` patterns of `steps` steps each.
QByteArray millionStepFile(int patterns, int steps)
{
    QByteArray out = R"({"format":"vantoro-pattern","version":1,"patterns":[)";
    for (int p = 0; p < patterns; ++p) {
        out += QByteArray(p ? "," : "") + R"({"name":"Imported )" + QByteArray::number(p) + R"(","steps":[)";
        for (int s = 1; s <= steps; ++s)
            out += QByteArray(s > 1 ? "," : "") + R"({"step":)" + QByteArray::number(s) +
                   R"(,"duration":5,"text":"Loop with a half roll","picture":1})";
        out += "]}";
    }
    return out + "]}";
}

/// Writes a pattern exchange file of `patterns` patterns of `steps` steps,
/// each with a spoken text of `chars` characters, a pattern at a time: the
/// file is larger than what this process should hold.
void writeLongTextFile(const QString &path, int patterns, int steps, int chars)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        std::fprintf(stderr, "cannot write the long text file\n"), std::exit(1);
    f.write(R"({"format":"vantoro-pattern","version":1,"patterns":[)");
    QByteArray text(chars, 'x');
    for (int p = 0; p < patterns; ++p) {
        QByteArray out =
            QByteArray(p ? "," : "") + R"({"name":"Spoken )" + QByteArray::number(p) + R"(","steps":[)";
        for (int s = 1; s <= steps; ++s) {
            // Each text its own, so that no two pages of the database are alike.
            const QByteArray mark = QByteArray::number(p * steps + s);
            text.replace(0, mark.size(), mark);
            out += QByteArray(s > 1 ? "," : "") + R"({"step":)" + QByteArray::number(s) +
                   R"(,"duration":5,"text":")" + text + R"(","picture":1})";
        }
        out += "]}";
        f.write(out);
    }
    f.write("]}");
}

long peakOfTheRunMb()
{
    struct rusage usage {
    };
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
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
    auto storePicture = [&](const QByteArray &bytes) {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "fixture");
        db.setDatabaseName(path);
        db.open();
        exec("fixture", "DELETE FROM Picture_List");
        exec("fixture", "INSERT INTO Picture_List (ID, Description, Picture) VALUES (1, 'large', ?)",
             {bytes});
        exec("fixture", "UPDATE Pattern_List SET Picture_Num = 1");
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase("fixture");
    };

    AppState state;
    state.showDiagrams = true;
    NoProgramWindows windows;
    auto voice = [] { return std::make_unique<bench::SilentVoice>(); };

    QStringList parts = app.arguments().mid(1);
    if (parts.isEmpty())
        parts = {"pictures", "locked", "text", "imports"};

    // 1. The large pictures.
    const struct {
        const char *what;
        QByteArray (*make)();
    } pictures[] = {{"BMP of 4096 x 4096", bigBmp},
#ifdef VANTORO_BENCH_ZLIB
                    {"PNG of 20000 x 20000, not shown", hugePng},
#endif
                    {"PNG of 7000 x 7000", maxPng}};
    for (const auto &picture : pictures) {
        if (!parts.contains("pictures"))
            break;
        const QByteArray bytes = picture.make();
        std::printf("picture: %s, %.1f MB\n", picture.what, bytes.size() / 1048576.0);
        storePicture(bytes);
        std::unique_ptr<PatternWindow> w;
        auto library = [&] { return w->findChild<PictureBox *>("Picture1"); };
        QElapsedTimer shown;
        shown.start();
        const qint64 open = longestStall(
            [&] {
                w = std::make_unique<PatternWindow>(state, windows, voice);
                w->caller().tickTimer()->stop();
                w->load();
                w->show();
            },
            [&] { return !library()->isDecoding(); });
        std::printf("  open on the picture library: longest stall %lld ms (goal 100), shown after %lld ms\n",
                    open, shown.elapsed());

        auto *choice = w->findChild<QComboBox *>("Combo1");
        choice->setCurrentIndex(1);
        w->caller().choosePattern(choice->currentText());
        w->caller().engine().startStopCalling(95); // every step due at second 1
        auto *current = w->findChild<PictureBox *>("Picture2");
        auto *next = w->findChild<PictureBox *>("Picture3");
        shown.restart();
        const qint64 call = longestStall([&] { w->caller().engine().tick(); },
                                         [&] { return !current->isDecoding() && !next->isDecoding(); });
        std::printf(
            "  calling a step with the picture: longest stall %lld ms (goal 100), both shown after %lld ms\n",
            call, shown.elapsed());
    }

    // 2. The locked file.
    if (parts.contains("locked")) {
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

    // 3. The long spoken text.
    if (parts.contains("text")) {
        const QString longText = QStringLiteral("Loop with a half roll on top, ").repeated(1024 * 1024 / 30);
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "fixture");
            db.setDatabaseName(path);
            db.open();
            exec("fixture", "DELETE FROM Pattern_List");
            for (int step = 1; step <= 3; ++step)
                exec("fixture",
                     "INSERT INTO Pattern_List (Pattern, Step, Duration, Text_Spoken, Picture_Num) "
                     "VALUES ('Long', ?, 1, ?, 1)",
                     {step, step == 2 ? longText : QStringLiteral("Figure %1").arg(step)});
            db.close();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase("fixture");
        }
        std::printf("spoken text: %.1f MB\n", longText.size() / 1048576.0);
        state.followedBy = true;
        auto w = std::make_unique<PatternWindow>(state, windows, espeakVoiceFactory());
        w->caller().tickTimer()->stop();
        w->load();
        w->show();
        QCoreApplication::processEvents();
        auto *choice = w->findChild<QComboBox *>("Combo1");
        const qint64 choose = longestStall(
            [&] {
                choice->setCurrentIndex(choice->findText("Long"));
                w->caller().choosePattern(choice->currentText());
            },
            [] { return true; });
        std::printf("  choosing the pattern: longest stall %lld ms (goal 100)\n", choose);
        w->caller().engine().startStopCalling(0);
        for (int call = 1; call <= 3; ++call) {
            const qint64 stall = longestStall([&] { w->caller().engine().tick(); }, [] { return true; });
            std::printf("  call %d: longest stall %lld ms (goal 100)\n", call, stall);
        }
    }

    // 4. Imports.
    if (parts.contains("imports")) {
        QString report;
        msgbox::setHandler([&](const msgbox::Request &r) {
            report = r.text;
            return msgbox::Answer::Ok;
        });
        const struct {
            const char *what, *file;
            void (ExchangeCommands::*command)();
        } imports[] = {{"exchange file of 1000 x 1000 steps", "million.vantoro-pattern",
                        &ExchangeCommands::importPattern},
                       {"exchange file of 1000 x 50 texts of 10,000 characters", "spoken.vantoro-pattern",
                        &ExchangeCommands::importPattern},
                       {"CSV of 64 MB of bad lines", "bad.csv", &ExchangeCommands::importSteps}};
        {
            QFile f(dir.filePath(imports[0].file));
            f.open(QIODevice::WriteOnly);
            f.write(millionStepFile(1000, 1000));
            writeLongTextFile(dir.filePath(imports[1].file), 1000, 50, 10000);
            QFile csv(dir.filePath(imports[2].file));
            csv.open(QIODevice::WriteOnly);
            csv.write("Pattern,Step,Duration,Text_Spoken,Picture_Num\r\n" +
                      QByteArray("x\n").repeated(32 * 1024 * 1024 - 30));
        }
        for (const auto &import : imports) {
            // Each into a copy of its own: the window opens the small database,
            // which would hold what an earlier import stored, counted before this one.
            const QString target = dir.filePath(QString::fromLatin1(import.file) + QStringLiteral(".db"));
            QFile::copy(path, target);
            auto w = std::make_unique<PatternWindow>(state, windows, voice);
            w->caller().tickTimer()->stop();
            w->load();
            w->show();
            ExchangeCommands::Parts commandParts;
            commandParts.window = w.get();
            commandParts.databasePath = target;
            auto *commands = new ExchangeCommands(commandParts, w.get());
            bool ended = false;
            QObject::connect(commands, &ExchangeCommands::commandEnded, [&] { ended = true; });
            const QString file = dir.filePath(import.file);
            exchangedialogs::setHandler([&](const exchangedialogs::Request &) { return file; });
            std::printf("import: %s, %.1f MB\n", import.what, QFileInfo(file).size() / 1048576.0);
            QCoreApplication::processEvents();
            resetPeakMemory();
            const long before = memoryMb("VmRSS:");
            QElapsedTimer took;
            took.start();
            const qint64 stall =
                longestStall([&] { (commands->*import.command)(); }, [&] { return ended; }, 300000);
            std::printf("  longest stall %lld ms (goal 100), done after %lld ms, peak memory %ld MB, %ld MB "
                        "before it, getrusage peak %ld MB (goal 1024)\n",
                        stall, took.elapsed(), memoryMb(), before, peakOfTheRunMb());
            std::printf("  report: %s\n",
                        qPrintable(report.left(160).replace(QLatin1Char('\n'), QLatin1Char(' '))));
        }
        exchangedialogs::setHandler({});
    }
    return 0;
}
