#pragma once

namespace vantoro::timer {

/// Waits `seconds` while the thread's events keep being processed, so every
/// window keeps repainting and answering. It never waits longer than
/// `seconds` (and never more than a minute), whatever happens inside.
void WaitSeconds(float seconds);

} // namespace vantoro::timer
