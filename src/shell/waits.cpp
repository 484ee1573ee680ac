#include "shell/waits.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "platform/sound_timeline.h"
#include "shell/clock.h"
#include "shell/fatal_stop.h"
#include "shell/program.h"

namespace fw {

namespace {

// A delay that starts this soon after the previous one's deadline continues from that deadline,
// so loops of short waits keep their pace; after a longer pause the grid starts afresh.
constexpr double kDelayGridSlackSeconds = 0.05;
// Closer than this counts as there: a tenth of a sample.
constexpr double kSoundClockReachedSeconds = 2e-6;

// The pieces of a string as the settings tune it now: a reference A4 set since the last string
// counts from this one on.
std::vector<Tone> parseTuned(Program& program, std::string_view macro) {
  program.music.tuneTo(referenceA4Hz(program));
  return program.music.parse(macro);
}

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
    tones = parseTuned(program, macro);
  } catch (const std::invalid_argument& rejected) {
    // Every string is built by the program itself, so this is a fault of ours; it stops the program
    // with what was refused on the screen rather than escaping as an exception.
    fatalStop(program, {rejected.what(), "error: cannot sound this"});
  }
  program.host.play(macro, tones);
  serveClock(program);
}

double soundClockSeconds(Program& program) {
  return program.host.soundSeconds();
}

void drawForSoundClock(Program& program, double soundSeconds, double wakeBySeconds) {
  Host& host = program.host;
  if (!host.showsPicturesAhead()) {
    waitForSoundClock(program, soundSeconds);
    return;
  }
  serveClock(program);
  host.showAhead(soundSeconds, std::min(wakeBySeconds, nextClockDeadline(program)));
  serveClock(program);
}

void waitForSoundClock(Program& program, double soundSeconds) {
  Host& host = program.host;
  serveClock(program);
  for (;;) {
    const double ahead = soundSeconds - host.soundSeconds();
    if (ahead <= kSoundClockReachedSeconds) return;
    // The two clocks run at nearly the same rate, so one sleep mostly gets there; the loop takes up
    // what the device's pace left over.
    host.sleepUntil(std::min(host.monotonicSeconds() + ahead, nextClockDeadline(program)));
    serveClock(program);
  }
}

void soundAt(Program& program, std::string_view macro, double startSeconds, double endBySeconds) {
  const auto tones = cutToLength(parseTuned(program, macro), endBySeconds - startSeconds);
  program.host.playAt(macro, tones, startSeconds);
  double length = 0;
  for (const Tone& tone : tones) length += tone.durationSeconds;
  program.placedSoundEnd = std::max(program.placedSoundEnd, startSeconds + length);
  serveClock(program);
}

void beep(Program& program) {
  program.host.beep();
  serveClock(program);
}

}  // namespace fw
