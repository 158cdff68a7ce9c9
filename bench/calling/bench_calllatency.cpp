// From the calling tick that makes a manoeuvre due to the first sample of its
// speech handed to the audio sink, in the pattern caller window with a
// 10,000-step pattern and the real espeak-ng voice (as the caller speaks: in the background, cutting off the
// last call, with markup; 22 kHz stereo). Needs a sound server: without an audio device nothing reaches a
// sink. Goal: p99 under 20 ms.
//
//   bench_calllatency [calls]
#include "audio/pcmoutput.h"
#include "benchsupport.h"
#include "core/monotonicticker.h"
#include "core/programfolder.h"
#include "pattern/patternwindow.h"
#include "patterncore/callingengine.h"
#include "patterncore/datasource.h"
#include "patterncore/patterncaller.h"
#include "patterncore/patternselection.h"
#include "speech/espeakvoice.h"
#include "speech/speechformats.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace vantoro;
using namespace vantoro::audio;
using namespace vantoro::speech;
using namespace vantoro::core;
using namespace vantoro::pattern;
using namespace vantoro::patterncore;
using namespace vantoro::winsvc;

int main(int argc, char **argv)
{
    bench::prepareWindowBench();
    QApplication app(argc, argv);
    bench::refuseMessageBoxes();
    const int calls = argc > 1 ? std::max(10, std::atoi(argv[1])) : 200;
    QTemporaryDir dir;
    qputenv("VANTORO_HOME", dir.path().toLocal8Bit());
    ProgramFolder::reset();
    bench::makeDatabase(dir.path(), 1, 10000);

    // The window's voice, with its audio output kept at hand for the measurement.
    // The output as the voice has it (a call of the schedule still replaces
    // the sink; only commands fade).
    auto output = std::make_shared<PcmOutput>(speechformats::audioFormat(speechformats::Stereo22kHz),
                                              PcmOutput::Options{PcmOutput::AnnouncementIdlePauseMs, true});
    AppState state;
    state.showDiagrams = true;
    state.followedBy = true;
    NoProgramWindows windows;
    PatternWindow w(state, windows, [output] { return std::make_unique<EspeakVoice>(output); });
    w.caller().tickTimer()->stop(); // ticked by hand below
    w.load();
    w.show();
    if (!w.caller().voice() || !w.caller().voice()->isAvailable()) {
        std::printf("speech engine not available\n");
        return 1;
    }
    selection::selectPattern(w.caller().steps(), QStringLiteral("Pattern 0000"));
    w.caller().engine().startStopCalling(0);

    const auto *voice = dynamic_cast<const EspeakVoice *>(w.caller().voice());
    std::vector<double> ms;
    int missing = 0;
    int renderedAhead = 0;
    for (int i = 0; i < calls && w.caller().engine().isCalling(); ++i) {
        const int row = w.caller().steps().currentRow();
        const qint64 start = PcmOutput::steadyNowNs();
        w.caller().engine().tick();
        if (w.caller().steps().currentRow() == row)
            continue; // nothing was due on this tick
        while (output->lastBurstStartNs() < start && PcmOutput::steadyNowNs() - start < 2000000000LL)
            QThread::usleep(50);
        if (voice && voice->isPrepared(CallingEngine::spokenPart(w.caller().engine().lastSpoken()),
                                       CallingEngine::SpeakFlags))
            ++renderedAhead;
        if (output->lastBurstStartNs() < start)
            ++missing;
        else
            ms.push_back((output->lastBurstStartNs() - start) / 1e6);
        QCoreApplication::processEvents();
        QThread::msleep(150); // part of the manoeuvre is heard, then the next cuts it off
    }
    if (ms.empty()) {
        std::printf(
            "no audio device: nothing reached a sink (run under a sound server, e.g. PULSE_SERVER)\n");
        return 1;
    }
    std::sort(ms.begin(), ms.end());
    auto at = [&](double q) { return ms[std::min(ms.size() - 1, size_t(q * double(ms.size())))]; };
    std::printf("tick making a step due -> first sample handed to the sink (goal: p99 < 20 ms)\n");
    std::printf("calls %zu  median %.2f ms  p90 %.2f ms  p99 %.2f ms  max %.2f ms  (never reached: %d)\n",
                ms.size(), at(0.5), at(0.9), at(0.99), ms.back(), missing);
    std::printf("calls played from a render made ahead: %d\n", renderedAhead);
    return 0;
}
