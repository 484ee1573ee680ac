#pragma once

namespace fw {

struct Program;

constexpr double kClockTickSeconds = 0.5;

// Prints the time of day at the practice screen's or the metronome panel's time field and puts the
// text cursor back where it was.
void showClock(Program& program);
// From now on the time is shown every half second; a tick that fell due while held shows at once.
void startClock(Program& program);
// From now on ticks are noted but not shown.
void holdClock(Program& program);
// Runs a tick that has fallen due. Called between the steps of the program, at every wait.
void serveClock(Program& program);
// When the next tick falls due, or kNoDeadline when the clock is not running.
double nextClockDeadline(Program& program);

}  // namespace fw
