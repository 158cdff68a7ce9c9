#pragma once

#include "speech/voicecatalog.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <mutex>

namespace vantoro::speech {

/// What the engine reported while it spoke.
struct SynthesisEvents {
    int words = 0;
    QStringList marks;
};

/// The one libespeak-ng engine of the process, in synchronous retrieval mode:
/// synthesis runs in the calling thread and hands 16-bit mono PCM at
/// sampleRate() to a callback, piece by piece. Calls from several threads are
/// served one after the other.
class EspeakEngine
{
public:
    /// The engine, started on first use. Its speech data is looked for in
    /// "espeak-ng-data" beside the executable, then where libespeak-ng keeps it.
    static EspeakEngine &instance();

    /// False when the engine or its speech data could not be loaded.
    bool isAvailable() const { return m_available; }
    /// Samples per second of the PCM the engine makes (22050).
    int sampleRate() const { return m_sampleRate; }
    /// The installed voices in the order they are offered (see orderVoices);
    /// mbrola voices whose data is missing are left out.
    QList<VoiceRecord> voices() const { return m_voices; }

    /// Receives each piece of PCM; returns false to stop the synthesis.
    using Consumer = std::function<bool(const qint16 *samples, int count)>;
    /// Speaks SSML `ssml` with the voice `voiceIdentifier` into `consume`.
    /// Returns true when the whole text was synthesized, false when the
    /// consumer stopped it (the engine is then cancelled) or it failed.
    bool synthesize(const QString &ssml, const QString &voiceIdentifier, const Consumer &consume,
                    SynthesisEvents *events = nullptr);

private:
    EspeakEngine();
    QList<VoiceRecord> installedVoices() const;
    bool mbrolaDataInstalled(const QString &voiceFile) const;

    std::mutex m_mutex;
    bool m_available = false;
    int m_sampleRate = 0;
    QString m_dataPath;
    QList<VoiceRecord> m_voices;
    QString m_currentVoice;
};

} // namespace vantoro::speech
