#pragma once

namespace fw {

struct Program;

// The swinging pendulum on the guitar picture, as the start-up title (modeKey anything but the
// metronome's "m") or as the running metronome (modeKey "m").
//
// The title builds its picture up step by step, then swings the pendulum so that it uncovers the
// program's name, until any key is pressed. The metronome draws the picture at once with a panel
// of its settings and the time, and swings `speed` beats a minute, ticking "o5 ml" + metronomeNote
// + "16" at each end of the swing (unless muted) while the bob flashes; "e" ends it, "o" opens the
// options and starts it afresh with the settings then in force. Either way the clock is held and
// clockInMetronome is 0 on return.
void runPendulum(Program& program);

}  // namespace fw
