#pragma once

#include <QAudioFormat>
#include <QByteArray>
#include <QStringList>

namespace vantoro::speech {

/// Speech synthesized into memory instead of being played.
struct SpeechAudio {
    QAudioFormat format; ///< the voice's output format at the time
    QByteArray pcm;      ///< 16-bit samples in `format`
    int words = 0;       ///< words the engine spoke
    QStringList marks;   ///< bookmarks passed, in order

    /// Length of the sound in seconds.
    double seconds() const { return format.isValid() ? format.durationForBytes(pcm.size()) / 1e6 : 0.0; }
};

} // namespace vantoro::speech
