// The two one-line settings files, from the bytes on disk to the values and
// back: the first line is read as it stands, a line that is saved reads back
// unchanged, and the values read from any line are written in a line that
// reads as the same values.
#include "core/settingsfile.h"
#include "fuzzcheck.h"
#include "patterncore/patternsettings.h"
#include "timercore/timersettings.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <cmath>

using namespace vantoro;
using namespace vantoro::core;
using namespace vantoro::patterncore;
using namespace vantoro::timercore;

namespace {

// Window coordinates as the windows keep them: single precision.
bool sameCoordinate(std::optional<float> read, float written)
{
    if (!read)
        return false;
    if (std::fabs(written) <= 16777216.0f && std::nearbyint(written) == written)
        return *read == written;
    // The file keeps about seven significant digits and writes no exponent,
    // so a tiny value comes back as 0: a thousandth of a twip is no place or
    // size a window can have.
    const double error = std::fabs(double(*read) - double(written));
    return error <= 1e-6 * std::fabs(double(written)) || error < 1e-3;
}

void checkFile(const QByteArray &bytes)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Vantoro Settings.txt"));
    {
        QFile f(path);
        FUZZ_REQUIRE(f.open(QIODevice::WriteOnly | QIODevice::Truncate), path);
        f.write(bytes);
    }
    const settingsfile::ReadResult read = settingsfile::readFirstLine(path);
    if (bytes.isEmpty()) {
        FUZZ_REQUIRE(read.status == settingsfile::ReadStatus::EndOfFile, QString());
        return;
    }
    // The first line: the bytes up to the first CR or LF, as Latin-1.
    const QByteArray head = bytes.left(64 * 1024);
    qsizetype end = 0;
    while (end < head.size() && head.at(end) != '\r' && head.at(end) != '\n')
        ++end;
    FUZZ_REQUIRE(read.status == settingsfile::ReadStatus::Ok, QString::fromLatin1(bytes));
    FUZZ_REQUIRE(read.line == QString::fromLatin1(head.left(end)), QString::fromLatin1(bytes));

    // Saved again, it reads back the same and the file holds it with CR LF.
    FUZZ_REQUIRE(settingsfile::writeLine(path, read.line), read.line);
    FUZZ_REQUIRE(settingsfile::readFirstLine(path).line == read.line, read.line);
    QFile f(path);
    FUZZ_REQUIRE(f.open(QIODevice::ReadOnly), path);
    FUZZ_REQUIRE(f.readAll() == read.line.toLatin1() + "\r\n", read.line);
}

void checkTimerLine(const QString &line)
{
    const TimerSettingsFields fields = timersettings::parse(line);
    AppState state;
    timersettings::applyOptions(fields, state);
    FUZZ_REQUIRE(state.timerAlpha >= 50, line);
    // The window's place and size as the window would have them (coordinates
    // beyond single precision's whole numbers are no window's).
    const auto coordinate = [](std::optional<qint32> v) {
        return v && std::abs(qint64(*v)) <= 16777216 ? float(*v) : 0.0f;
    };
    const float top = coordinate(fields.top), left = coordinate(fields.left);
    const float width = fields.width.value_or(3015), height = fields.height.value_or(1600);
    const QString written = timersettings::format(state, top, left, width, height);
    FUZZ_REQUIRE(written.split(QLatin1Char(',')).size() == 15, line + QStringLiteral(" -> ") + written);

    const TimerSettingsFields back = timersettings::parse(written);
    const QString both = line + QStringLiteral(" -> ") + written;
    FUZZ_REQUIRE(back.top == qint32(top) && back.left == qint32(left), both);
    FUZZ_REQUIRE(sameCoordinate(back.width, width) && sameCoordinate(back.height, height), both);
    FUZZ_REQUIRE(back.countUpMode == state.countUpMode && back.countDownMode == state.countDownMode, both);
    FUZZ_REQUIRE(back.beepMinute == state.beepEveryMinute && back.startMins == state.startMinutes, both);
    FUZZ_REQUIRE(back.timerOnTop == state.timerOnTop && back.timerTranslucent == state.timerTranslucent,
                 both);
    FUZZ_REQUIRE(back.startSecs == state.startSeconds && back.speedPercent == state.speedPercent, both);
    FUZZ_REQUIRE(back.timerAlpha == state.timerAlpha && back.adNumber == state.sponsorPage, both);
    FUZZ_REQUIRE(back.showClockMode == state.showClockMode, both);
}

void checkPatternLine(const QString &line)
{
    using namespace patternsettings;
    const ReadLine read = parse(line);
    AppState state;
    applyOptions(read.fields, state);
    if (read.fields.alpha)
        FUZZ_REQUIRE(state.patternAlpha >= MinimumAlpha, line);
    const auto coordinate = [](std::optional<qint32> v) {
        return v && std::abs(qint64(*v)) <= 16777216 ? float(*v) : 0.0f;
    };
    const auto size = [](std::optional<int> v, int initial) {
        return float(v && *v <= 16777216 ? *v : initial);
    };
    const Values v = values(state, coordinate(read.fields.top), coordinate(read.fields.left),
                            size(read.fields.width, 9000), size(read.fields.height, 5000));
    const QString written = format(v);

    const ReadLine back = parse(written);
    const QString both = line + QStringLiteral(" -> ") + written;
    // Read back whole; only an opacity above the slider's range is reported again.
    FUZZ_REQUIRE(back.failures.size() == (v.alpha > MaximumAlpha ? 1 : 0), both);
    const Fields &f = back.fields;
    FUZZ_REQUIRE(f.top == qint32(v.top) && f.left == qint32(v.left), both);
    FUZZ_REQUIRE(f.width == int(v.width) && f.height == int(v.height), both);
    FUZZ_REQUIRE(f.translucent == v.translucent && f.onTop == v.onTop, both);
    FUZZ_REQUIRE(f.speedPercent == v.speedPercent && f.alpha == v.alpha, both);
    FUZZ_REQUIRE(f.showAresti == v.showAresti && f.followedBy == v.followedBy, both);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzz::bytes(data, size);
    checkFile(bytes);
    qsizetype end = 0;
    while (end < bytes.size() && bytes.at(end) != '\r' && bytes.at(end) != '\n')
        ++end;
    const QString line = QString::fromLatin1(bytes.left(end));
    checkTimerLine(line);
    checkPatternLine(line);
    return 0;
}
