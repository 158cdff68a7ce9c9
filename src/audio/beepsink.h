#pragma once

namespace vantoro {

/// Something that can sound a short beep. The timer window beeps through this
/// interface, so that its tests can count beeps without an audio device.
class BeepSink
{
public:
    virtual ~BeepSink() = default;
    /// Sounds one beep and returns at once.
    virtual void beep() = 0;
};

} // namespace vantoro
