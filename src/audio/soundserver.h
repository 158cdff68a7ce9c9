#pragma once

namespace vantoro::audio::soundserver {

/// Tells the sound server who plays: the program's name and icon, and that
/// its sound is announcements, so that a desktop that lowers other sound
/// under announcements (PulseAudio's role ducking, PipeWire's policies) does
/// so for the calls. Call it once the application object exists and before
/// any sound is played: the server takes the properties when the program
/// connects, and every later stream of the program's Qt Multimedia
/// connection carries them (the beeps' own libpulse stream sets its own,
/// see ServerStream). Programs the program starts are not given them.
/// Without a sound server it does nothing.
void describeProgram();

} // namespace vantoro::audio::soundserver
