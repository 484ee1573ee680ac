#include "music/listen_beat.h"

#include <algorithm>
#include <cmath>

#include "music/count_in.h"
#include "music/player_frame.h"
#include "shell/practice_settings.h"
#include "shell/program.h"
#include "shell/setting_ranges.h"
#include "shell/waits.h"

namespace fw {

namespace {

// After what was placed last (a metronome's last tick), and between a tick and the next beat's.
constexpr double kGapSeconds = 0.02;

}  // namespace

std::string ListenBeat::tickMacro(int speed, const std::string& tickNote) {
  return tempoCommand(speed) + " o5 ml" + tickNote + "16";
}

ListenBeat::ListenBeat(Program& program, bool timed) : program_(program) {
  const Settings& settings = program.settings;
  if (!timed || settings.mute == kMuteOn) return;
  speed_ = kSpeedRange.clamp(settings.speed);
  beatSeconds_ = 60.0 / speed_;
  countInBeats_ = kCountInBeatsRange.clamp(settings.countInBeats);
  ticking_ = program.host.hearsWhileSounding();
  heard_ = countInBeats_ > 0 || ticking_;
  if (!heard_) return;
  startSeconds_ = std::max(soundClockSeconds(program) + kLeadSeconds, program.placedSoundEnd + kGapSeconds);
  nextTick_ = countInBeats_;
  if (countInBeats_ > 0) {
    // Cut at the end of its last tick, leaving out the rest that fills that beat: through a speaker
    // the input is silenced for as long as our sound lasts, and the first note is due where the
    // rest would end.
    soundAt(program,
            countInTicks(speed_, static_cast<int>(countInBeats_), program.metronomeNote, settings.mute),
            startSeconds_, beatTime(countInBeats_ - 1) + beatSeconds_ / 4);
  }
  tick();
}

void ListenBeat::tick() {
  if (!ticking_) return;
  const double now = soundClockSeconds(program_);
  for (; beatTime(nextTick_) <= now + kLeadSeconds; ++nextTick_) {
    // A beat already past (a step that came late) is not sounded late.
    if (beatTime(nextTick_) < now) continue;
    soundAt(program_, tickMacro(speed_, program_.metronomeNote), beatTime(nextTick_),
            beatTime(nextTick_ + 1) - kGapSeconds);
  }
}

double ListenBeat::offsetMs(double startSoundSeconds, double dueSeconds) {
  if (!anchored_) {
    const double beats = std::round((startSoundSeconds - startSeconds_) / beatSeconds_);
    firstDueSeconds_ = beatTime(std::max(countInBeats_, static_cast<long long>(beats)));
    anchored_ = true;
  }
  return (startSoundSeconds - firstDueSeconds_ - dueSeconds) * 1000.0;
}

}  // namespace fw
