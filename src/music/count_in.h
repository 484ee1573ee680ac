#pragma once

#include <string>

namespace fw {

struct Program;

// The ticks the count-in sounds at a speed: `beats` beats, each a sixteenth's tick and silence to
// the end of its beat, the first tick an octave above the others; rests alone when muted ("Y"), so
// the pace is the same.
std::string countInTicks(int speed, int beats, const std::string& tickNote, const std::string& mute);

// Places the count-in (program.settings.countInBeats beats, the metronome's note) a moment ahead on
// the sound clock, after any sound placed before, and returns at once. The ticks fill their beats
// exactly, so the notes that follow (sounded as usual) join on at their end: the first note falls
// one beat after the last tick, on the same grid of samples as the ticks.
void playCountIn(Program& program, int speed);

}  // namespace fw
