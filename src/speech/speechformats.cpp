#include "speechformats.h"

namespace vantoro::speechformats {

bool isKnown(int type)
{
    return type == Mono16kHz || type == Stereo16kHz || type == Mono22kHz || type == Stereo22kHz;
}

QAudioFormat audioFormat(int type)
{
    QAudioFormat format;
    if (!isKnown(type))
        return format;
    format.setSampleFormat(QAudioFormat::Int16);
    format.setSampleRate(type == Mono16kHz || type == Stereo16kHz ? 16000 : 22050);
    format.setChannelCount(type == Stereo16kHz || type == Stereo22kHz ? 2 : 1);
    return format;
}

} // namespace vantoro::speechformats
