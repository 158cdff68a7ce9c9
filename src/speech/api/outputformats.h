#pragma once

namespace vantoro::speechformats {

/// The output formats a voice offers, by their Windows format numbers; all
/// are 16-bit PCM.
enum Type : int {
    Mono16kHz = 18,
    Stereo16kHz = 19,
    Mono22kHz = 22,
    Stereo22kHz = 23,
};

} // namespace vantoro::speechformats
