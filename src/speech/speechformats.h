#pragma once

#include "outputformats.h"

#include <QAudioFormat>

namespace vantoro::speechformats {

/// True for 18, 19, 22 and 23.
bool isKnown(int type);
/// The 16-bit PCM format of `type` (16000 or 22050 Hz, one or two channels);
/// an invalid format for unknown numbers.
QAudioFormat audioFormat(int type);

} // namespace vantoro::speechformats
