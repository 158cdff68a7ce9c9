// Speech latency: from "speak called" to the first sample handed to the audio
// sink, as the pattern caller speaks (in the background, cutting off the last call, with markup; 22 kHz
// stereo). Needs a sound server; without an audio device nothing ever reaches a sink.
//
//   bench_speech [calls]

#include "audio/pcmoutput.h"
#include "speech/espeakvoice.h"
#include "speech/speechformats.h"

#include <QCoreApplication>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

using namespace vantoro;
using namespace vantoro::audio;
using namespace vantoro::speech;

namespace {

constexpr unsigned CallerFlags = VoiceEngine::Async | VoiceEngine::PurgeBeforeSpeak | VoiceEngine::IsXml;

// A steady stream of silence. A sound server's null sink (as on test
// machines) that only gets short sounds falls asleep with two seconds of
// latency between them; this keeps it awake, as other sounds would keep a
// real device.
class SilenceStream
{
public:
    SilenceStream() : m_output(speechformats::audioFormat(speechformats::Mono22kHz))
    {
        m_thread = std::thread([this] {
            const QByteArray silence(m_output.format().bytesForDuration(20000), '\0');
            while (!m_stop) {
                if (m_output.queuedBytes() < 4 * silence.size())
                    m_output.enqueue(silence, false);
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        });
    }
    ~SilenceStream()
    {
        m_stop = true;
        m_thread.join();
    }

private:
    PcmOutput m_output;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// Speaks `text` and returns the milliseconds until its first sample reached the sink (-1: never).
double measure(EspeakVoice &voice, const PcmOutput &output, const QString &text)
{
    const qint64 start = PcmOutput::steadyNowNs();
    voice.speak(text, CallerFlags);
    while (output.lastBurstStartNs() < start) {
        if (PcmOutput::steadyNowNs() - start > 2000000000)
            return -1;
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    return (output.lastBurstStartNs() - start) / 1e6;
}

void report(const char *what, std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    auto at = [&](double q) { return ms[std::min(ms.size() - 1, size_t(q * double(ms.size())))]; };
    std::printf("%-44s calls %4zu  median %6.2f ms  p90 %6.2f ms  p99 %6.2f ms  max %6.2f ms\n", what,
                ms.size(), at(0.5), at(0.9), at(0.99), ms.back());
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int calls = argc > 1 ? std::max(10, std::atoi(argv[1])) : 200;
    SilenceStream keepAwake;

    // The output as the voice has it (a call of the schedule still replaces
    // the sink; only commands fade).
    auto output = std::make_shared<PcmOutput>(speechformats::audioFormat(speechformats::Stereo22kHz),
                                              PcmOutput::Options{PcmOutput::AnnouncementIdlePauseMs, true});
    EspeakVoice voice(output);
    voice.setOutputFormat(speechformats::Stereo22kHz);
    if (!voice.isAvailable()) {
        std::printf("speech engine not available\n");
        return 1;
    }
    const QString text = QStringLiteral("Stall turn <silence msec=\"200\"/> followed by a half Cuban eight");
    if (measure(voice, *output, QStringLiteral("Loop")) < 0 || output->isDeviceMissing()) {
        std::printf(
            "no audio device: nothing reaches a sink (run under a sound server, e.g. PULSE_SERVER)\n");
        return 1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));

    // The calling tick cutting off speech still playing: the sink is replaced first.
    std::vector<double> cutting;
    for (int i = 0; i < calls; ++i) {
        const double ms = measure(voice, *output, text);
        if (ms >= 0)
            cutting.push_back(ms);
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
    }
    // The usual case: the previous manoeuvre has been spoken already.
    std::vector<double> afterSilence;
    for (int i = 0; i < std::max(10, calls / 4); ++i) {
        output->waitForDrained(3000);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const double ms = measure(voice, *output, QStringLiteral("Loop"));
        if (ms >= 0)
            afterSilence.push_back(ms);
    }
    voice.speak(QString(), CallerFlags);

    std::printf("speak called -> first sample handed to the sink (goal: p99 < 20 ms)\n");
    if (!cutting.empty())
        report("while earlier speech plays (sink replaced)", cutting);
    if (!afterSilence.empty())
        report("after earlier speech has ended", afterSilence);
    return 0;
}
