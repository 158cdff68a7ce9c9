// The two one-line settings files, from the bytes on disk to the values and
// back: the first line is read as it stands, a line that is saved reads back
// unchanged, and the values read from any line are written in a line that
// reads as the same values.
#include "fuzzcheck.h"
#include "patternsettings.h"
#include "settingsfile.h"
#include "timersettings.h"
#include "valueforms.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <cmath>

using namespace vantoro;

namespace {

// Window coordinates as the windows keep them: single precision.
bool sameCoordinate(std::optional<float> read, float written)
{
    if (!read)
        return false;
    if (std::fabs(written) <= 16777216.0f && std::nearbyint(written) == written)
        return *read == written;
    return std::fabs(double(*read) - double(written)) <= 1e-6 * std::fabs(double(written));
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
    FUZZ_REQUIRE(state.TimerAlpha >= 50, line);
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
    FUZZ_REQUIRE(back.countUpMode == state.CountUpMode && back.countDownMode == state.CountDownMode, both);
    FUZZ_REQUIRE(back.beepMinute == state.BeepMinute && back.startMins == state.StartMins, both);
    FUZZ_REQUIRE(back.timerOnTop == state.TimerOnTop && back.timerTranslucent == state.TimerTranslucent,
                 both);
    FUZZ_REQUIRE(back.startSecs == state.StartSecs && back.speedPercent == state.SpeedPercent, both);
    FUZZ_REQUIRE(back.timerAlpha == state.TimerAlpha && back.adNumber == state.AdNumber, both);
    FUZZ_REQUIRE(back.showClockMode == state.ShowClockMode, both);
}

// The pattern caller window reads its line field by field with these read
// forms (1, 2 leading number; 3, 4 strict single; 7, 10 strict 16-bit
// integer; the rest truth values) and writes it with patternsettings::format.
// Its reader is part of the window; when it becomes a function of its own,
// call it here instead.
patternsettings::Values readPatternLine(const QString &line)
{
    using namespace valueforms;
    const QStringList f = line.split(QLatin1Char(','));
    auto field = [&](int n) { return n <= f.size() ? f.at(n - 1) : QString(); };
    patternsettings::Values v;
    const auto coordinate = [](std::optional<qint32> c) {
        return c && std::abs(qint64(*c)) <= 16777216 ? float(*c) : 0.0f;
    };
    v.top = coordinate(leadingInt32(field(1)));
    v.left = coordinate(leadingInt32(field(2)));
    v.width = strictSingle(field(3)).value_or(9000);
    v.height = strictSingle(field(4)).value_or(5000);
    v.translucent = truthValue(field(5)).value_or(False) ? True : False;
    v.onTop = truthValue(field(6)).value_or(False) ? True : False;
    v.speedPercent = strictInt16(field(7)).value_or(0);
    v.showAresti = truthValue(field(8)).value_or(False) ? True : False;
    v.followedBy = truthValue(field(9)).value_or(False) ? True : False;
    v.alpha = strictInt16(field(10)).value_or(0);
    return v;
}

void checkPatternLine(const QString &line)
{
    const patternsettings::Values v = readPatternLine(line);
    const QString written = patternsettings::format(v);
    FUZZ_REQUIRE(written.split(QLatin1Char(',')).size() == patternsettings::FieldCount, written);
    const patternsettings::Values back = readPatternLine(written);
    const QString both = line + QStringLiteral(" -> ") + written;
    FUZZ_REQUIRE(back.top == v.top && back.left == v.left, both);
    FUZZ_REQUIRE(sameCoordinate(back.width, v.width) && sameCoordinate(back.height, v.height), both);
    FUZZ_REQUIRE(back.translucent == v.translucent && back.onTop == v.onTop, both);
    FUZZ_REQUIRE(back.speedPercent == v.speedPercent && back.alpha == v.alpha, both);
    FUZZ_REQUIRE(back.showAresti == v.showAresti && back.followedBy == v.followedBy, both);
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
