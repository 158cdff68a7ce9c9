#pragma once

#include "speech/api/outputformats.h"
#include "speech/api/voiceengine.h"
#include "winsvc/programwindows.h"

#include <QElapsedTimer>
#include <QString>
#include <QVector>
#include <algorithm>
#include <functional>

namespace vantoro::bench {

/// Writes "Pattern List.MDB" into `folder` with `patterns` patterns of
/// `steps` steps each (durations 1 s, so that a schedule calls one step a
/// second) and `pictures` diagram pictures.
QString makeDatabase(const QString &folder, int patterns, int steps, int pictures = 20);

/// Timings of `runs` runs of `work`, in milliseconds: wall-clock median,
/// 99th percentile and largest, and the median processor time (which a busy
/// machine disturbs less).
struct Timing {
    double median = 0;
    double max = 0;
    double p99 = 0;
    double cpuMedian = 0;
};
Timing measure(int runs, const std::function<void()> &work);

/// Sets the process up for a window benchmark: the offscreen platform unless
/// another is chosen, line-buffered output, and any message box ends the run
/// (nobody would click it). Call before the application object is made.
void prepareWindowBench();
/// Call after the application object is made.
void refuseMessageBoxes();

/// A voice that takes every request and does nothing with it.
class SilentVoice : public speech::VoiceEngine
{
public:
    bool isAvailable() const override { return true; }
    QStringList voiceDescriptions() const override { return {QStringLiteral("A"), QStringLiteral("B")}; }
    bool selectVoice(int) override { return true; }
    bool setOutputFormat(int f) override { return (m_format = f), true; }
    int outputFormat() const override { return m_format; }
    void setVolume(int) override {}
    void cutOff() override {}
    void speak(const QString &, unsigned) override {}

private:
    int m_format = speech::speechformats::Mono22kHz;
};

} // namespace vantoro::bench
