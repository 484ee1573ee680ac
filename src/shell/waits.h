#pragma once

#include <string>
#include <string_view>

namespace fw {

struct Program;

// Every wait of the program goes through these, which serve the clock between steps.

// One key or "" without waiting.
std::string pollKeyboard(Program& program);
// Waits the given seconds (fractions too). Waits in a loop keep to a common grid of deadlines, so
// small delays between them (drawing, the OS waking late) do not add up.
void delaySeconds(Program& program, double seconds);
// Sounds a music-macro string and returns when it has sounded.
void sound(Program& program, std::string_view macro);
// The short beep.
void beep(Program& program);

// The sound device's clock, for what keeps time with sounds placed ahead on it (the metronome):
// over minutes it drifts from the clock the other waits go by.
double soundClockSeconds(Program& program);
// Waits until the sound clock reaches the given time.
void waitForSoundClock(Program& program, double soundSeconds);
// The next picture drawn is for the given time of the sound clock: where the host takes pictures
// ahead (Host::showsPicturesAhead), it is handed over to be shown then, and this waits only while
// the host has enough in hand, or until the monotonic clock reaches wakeBySeconds; elsewhere this
// waits until that time, as waitForSoundClock does.
void drawForSoundClock(Program& program, double soundSeconds, double wakeBySeconds);
// Places a music-macro string to start at the given time of the sound clock and returns at once. Its
// sound is cut to end by endBySeconds, so that it never runs into the next sound placed after it.
void soundAt(Program& program, std::string_view macro, double startSeconds, double endBySeconds);

}  // namespace fw
