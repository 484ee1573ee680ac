/*
 * Shows the time of day on half-second ticks counted from the host's monotonic clock. The
 * program's clock holds the shared state: serveClock records the newest tick and either shows the
 * time or, while held, marks it pending for startClock to show.
 */
#include "shell/clock.h"

#include <cmath>

#include "shell/program.h"
#include "shell/screen_layout.h"

namespace fw {

namespace {

long long currentTick(Program& program) {
  return static_cast<long long>(std::floor(program.host.monotonicSeconds() / kClockTickSeconds));
}

}  // namespace

void showClock(Program& program) {
  Screen& screen = program.screen;
  const int row = screen.cursorRow();
  const int column = screen.cursorColumn();
  const TextPlace place = program.clockInMetronome == 1 ? kMetronomeTimePlace : kPanelTimePlace;
  screen.locate(place.row, place.column);
  screen.print(program.host.timeOfDay());
  screen.locate(row, column);
}

void serveClock(Program& program) {
  const long long tick = currentTick(program);
  // Several ticks missed at once count as one: going from tick 10 to 14 prints the time once.
  if (tick <= program.clock.lastTick) return;
  program.clock.lastTick = tick;
  switch (program.clock.state) {
    case ClockState::off:
      break;
    case ClockState::held:
      program.clock.tickPending = true;
      break;
    case ClockState::running:
      showClock(program);
      break;
  }
}

void startClock(Program& program) {
  // Served before the state changes, so a tick that fell due while held is marked pending and
  // shown below.
  serveClock(program);
  const bool pending = program.clock.tickPending;
  program.clock.state = ClockState::running;
  program.clock.tickPending = false;
  if (pending) showClock(program);
}

void holdClock(Program& program) {
  serveClock(program);
  // The time has never been shown when the clock is first held, so the first start shows it at once.
  if (program.clock.state == ClockState::off) program.clock.tickPending = true;
  program.clock.state = ClockState::held;
}

double nextClockDeadline(Program& program) {
  if (program.clock.state != ClockState::running) return kNoDeadline;
  // With lastTick 9 the deadline is 10 x 0.5, or 5 seconds on the monotonic clock.
  return static_cast<double>(program.clock.lastTick + 1) * kClockTickSeconds;
}

}  // namespace fw
