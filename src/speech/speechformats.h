#pragma once

#include <QAudioFormat>

namespace vantoro::speechformats {

/// The output formats a voice offers, by their Windows format numbers.
enum Type : int {
    Mono16kHz = 18,
    Stereo16kHz = 19,
    Mono22kHz = 22,
    Stereo22kHz = 23,
};

/// True for 18, 19, 22 and 23.
bool isKnown(int type);
/// The 16-bit PCM format of `type` (16000 or 22050 Hz, one or two channels);
/// an invalid format for unknown numbers.
QAudioFormat audioFormat(int type);

} // namespace vantoro::speechformats
