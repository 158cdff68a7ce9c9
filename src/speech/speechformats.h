#pragma once

#include "speech/api/outputformats.h"

#include <QAudioFormat>

namespace vantoro::speech::speechformats {

/// True for the number of a format in OutputFormats.
bool isKnown(int type);
/// The PCM format of `type` as its row in OutputFormats gives it; an invalid
/// format for unknown numbers.
QAudioFormat audioFormat(int type);

} // namespace vantoro::speech::speechformats
