#include "speech/speechformats.h"

namespace vantoro::speech::speechformats {

bool isKnown(int type)
{
    return find(type) != nullptr;
}

QAudioFormat audioFormat(int type)
{
    QAudioFormat format;
    const OutputFormat *row = find(type);
    if (!row)
        return format;
    // Every row is 16-bit (outputformats.h checks it).
    format.setSampleFormat(QAudioFormat::Int16);
    format.setSampleRate(row->sampleRate);
    format.setChannelCount(row->channels);
    return format;
}

} // namespace vantoro::speech::speechformats
