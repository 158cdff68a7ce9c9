#pragma once

#include "speech/api/outputformats.h"
#include "speech/api/voiceengine.h"
#include "speech/speechaudio.h"
#include "speech/voicecatalog.h"
#include "speech/voicechain.h"

#include <QAudioFormat>
#include <QList>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace vantoro::audio {
class PcmOutput;
}

namespace vantoro::speech {

class EspeakEngine;

/// The speaking voice on libespeak-ng. Speech is synthesized on a thread of
/// the voice's own and played through a PcmOutput in the chosen format; no
/// call waits for synthesis or playback unless the caller asks to speak
/// synchronously.
///
/// A text that was prepared is rendered whole while the voice has nothing
/// else to do, trimmed to the one loudness of every call
/// (VoiceChain::processCall) and kept; when it is spoken it goes to the
/// output at once. A text spoken unprepared streams through the chain as it
/// is synthesized, which starts it just as soon but leaves out the trim.
class EspeakVoice : public VoiceEngine
{
public:
    /// A voice with an audio output of its own, in 22 kHz mono.
    EspeakVoice();
    /// A voice that plays through `output` (the voice switches its format).
    explicit EspeakVoice(std::shared_ptr<audio::PcmOutput> output);
    ~EspeakVoice() override;

    bool isAvailable() const override;
    /// Names of the installed voices, the system locale's voice first.
    QStringList voiceDescriptions() const override;
    bool selectVoice(int index) override;
    /// Switches the output to a format of speechformats::OutputFormats; speech under way is cut off.
    bool setOutputFormat(int formatType) override;
    int outputFormat() const override;
    /// The volume of the voice chain; applies from the next text on.
    void setVolume(int percent) override;
    /// Speaks `text`. Flags: Async returns at once (otherwise the call waits
    /// until the text has been heard); PurgeBeforeSpeak cuts off everything
    /// queued or playing (otherwise the text waits its turn), with FadeOut
    /// in a short fade; IsXml reads the text as speech markup (otherwise it
    /// is spoken as written).
    void speak(const QString &text, unsigned flags) override;
    void prepare(const QString &text, unsigned flags) override;
    void cutOff() override;

    /// True when `text`, spoken now with the voice, format and chain it
    /// would be spoken with, comes from a render made ahead.
    bool isPrepared(const QString &text, unsigned flags) const;
    /// Longest call kept rendered ahead, in seconds of speech; a longer one
    /// streams.
    static constexpr int MaxPreparedSeconds = 30;
    /// A longer text is not even converted for rendering (on the caller's
    /// thread): about 2 minutes of speech, far past MaxPreparedSeconds.
    static constexpr int MaxPreparedChars = 2000;
    /// How much sound a text streamed may be made ahead of the sink. A call
    /// is made at once, which frees the engine to render the next call ahead
    /// while this one is heard; a longer text is made only as fast as it is
    /// played, a stretch at a time.
    static constexpr int StreamAheadSeconds = 10;

    /// Position of the speaking voice in voiceDescriptions().
    int selectedVoice() const;
    /// Synthesizes `text` as a prepared speak() plays it, with the same voice,
    /// format and chain, into memory instead of the audio output.
    SpeechAudio synthesize(const QString &text, unsigned flags) const;
    /// The stages between synthesis and output (all on by default); apply
    /// from the next text on.
    void setChainSettings(const VoiceChain::Settings &settings);
    VoiceChain::Settings chainSettings() const;
    /// Where this voice's sound goes.
    audio::PcmOutput &audioOutput() const { return *m_output; }

private:
    // A text to speak or to render ahead, with all its sound depends on.
    struct Request {
        QString ssml;
        QString voice;
        QAudioFormat format;
        VoiceChain::Settings chain;
        QString key; // the same for two requests that sound the same
        quint64 generation = 0;
        quint64 id = 0;
    };
    // A call rendered ahead.
    struct Rendered {
        QString key;
        QByteArray pcm;
    };

    static QString toSsml(const QString &text, unsigned flags);
    Request request(const QString &text, unsigned flags) const; // call with m_mutex held
    QString voiceIdentifier() const;                            // call with m_mutex held
    const Rendered *rendered(const QString &key) const;         // call with m_mutex held
    /// Synthesizes a whole call and puts it through the chain. False when
    /// `keepGoing` stopped it or more than `maxSamples` (0: any number) came.
    bool render(const Request &request, SpeechAudio &audio, const std::function<bool()> &keepGoing,
                qsizetype maxSamples) const;
    void run();
    void play(const Request &request);
    void renderAhead(const Request &request);

    EspeakEngine &m_engine;
    std::shared_ptr<audio::PcmOutput> m_output;
    QList<VoiceRecord> m_voices;

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    std::deque<Request> m_requests;
    std::deque<Request> m_toPrepare;
    std::deque<Rendered> m_rendered; // the most recently used last
    qsizetype m_renderedBytes = 0;
    quint64 m_nextId = 1;
    quint64 m_finishedId = 0;
    int m_voiceIndex = 0;
    int m_formatType = speechformats::Mono22kHz;
    VoiceChain::Settings m_chain;
    std::atomic<bool> m_stopping{false};
    std::thread m_worker;
};

/// Makes EspeakVoice objects; hand it to the pattern caller window.
VoiceFactory espeakVoiceFactory();

} // namespace vantoro::speech
