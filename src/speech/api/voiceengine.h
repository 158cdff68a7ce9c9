#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <functional>
#include <memory>

namespace vantoro::speech {

/// The speaking voice that the pattern caller window owns. The real one sits
/// in the speech library (espeak-ng); the window and the calling engine only
/// see this interface, so they do not link the speech engine and tests can use
/// a fake voice.
class VoiceEngine
{
public:
    /// How speak() takes its text; combined with "|".
    enum SpeakFlag : unsigned {
        Async = 1u << 0,            ///< return at once, speak in the background
        PurgeBeforeSpeak = 1u << 1, ///< cut off whatever is still queued or playing
        IsXml = 1u << 2,            ///< the text carries speech markup
        /// With PurgeBeforeSpeak: what is cut off fades out in about 10 ms
        /// (no click) and the new text follows it, a few tens of
        /// milliseconds later than a plain purge would let it.
        FadeOut = 1u << 3,
    };

    virtual ~VoiceEngine() = default;

    /// False when no speech engine could be created; every other call then does nothing.
    virtual bool isAvailable() const = 0;
    /// Descriptions of the installed voices, always in the same order.
    virtual QStringList voiceDescriptions() const = 0;
    /// Makes voice number `index` of voiceDescriptions() the speaking voice.
    virtual bool selectVoice(int index) = 0;
    /// Output format by its type, one of speechformats::OutputFormats.
    virtual bool setOutputFormat(int formatType) = 0;
    virtual int outputFormat() const = 0;
    /// Loudness of the speech, in per cent of the voice's full level (0 to 100).
    virtual void setVolume(int percent) = 0;
    /// Cuts off whatever is queued or being said, with a short fade; never waits.
    virtual void cutOff() = 0;
    /// Queues `text` for speaking; never waits for synthesis or playback.
    virtual void speak(const QString &text, unsigned flags) = 0;
    /// `text` will soon be spoken with `flags`: a voice that can renders it
    /// now, in the background, so that it starts at once when it is due and
    /// at the level a whole call can be given. Never waits; a voice may
    /// ignore it, and a text spoken unprepared is spoken all the same.
    virtual void prepare(const QString &text, unsigned flags)
    {
        Q_UNUSED(text);
        Q_UNUSED(flags);
    }
};

using VoiceFactory = std::function<std::unique_ptr<VoiceEngine>()>;

} // namespace vantoro::speech
