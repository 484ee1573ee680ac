#include "shell/waits.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "shell/clock.h"
#include "shell/fatal_stop.h"
#include "shell/program.h"

namespace fw {

namespace {

// A delay that starts this soon after the previous one's deadline continues from that deadline,
// so loops of short waits keep their pace; after a longer pause the grid starts afresh.
constexpr double kDelayGridSlackSeconds = 0.05;

}  // namespace

std::string pollKeyboard(Program& program) {
  serveClock(program);
  return program.host.pollKey();
}

void delaySeconds(Program& program, double seconds) {
  Host& host = program.host;
  const double now = host.monotonicSeconds();
  const double previous = program.lastDelayDeadline;
  const double base = (now >= previous && now - previous <= kDelayGridSlackSeconds) ? previous : now;
  const double deadline = base + std::max(0.0, seconds);
  program.lastDelayDeadline = deadline;
  serveClock(program);
  while (host.monotonicSeconds() < deadline) {
    host.sleepUntil(std::min(deadline, nextClockDeadline(program)));
    serveClock(program);
  }
}

void sound(Program& program, std::string_view macro) {
  std::vector<Tone> tones;
  try {
    tones = program.music.parse(macro);
  } catch (const std::invalid_argument& rejected) {
    // Every string is built by the program itself, so this is a fault of ours; it stops the program
    // with what was refused on the screen rather than escaping as an exception.
    fatalStop(program, {rejected.what(), "error: cannot sound this"});
  }
  program.host.play(macro, tones);
  serveClock(program);
}

void beep(Program& program) {
  program.host.beep();
  serveClock(program);
}

}  // namespace fw
