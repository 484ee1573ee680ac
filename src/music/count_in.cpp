#include "music/count_in.h"

#include <algorithm>

#include "music/player_frame.h"
#include "shell/practice_settings.h"
#include "shell/program.h"
#include "shell/setting_ranges.h"
#include "shell/waits.h"

namespace fw {

namespace {

// Far enough ahead for the sound device to take the first tick in time.
constexpr double kCountInLeadSeconds = 0.1;
// After what the metronome placed last, so that its last tick is not cut.
constexpr double kAfterPlacedSoundSeconds = 0.02;

}  // namespace

std::string countInTicks(int speed, int beats, const std::string& tickNote, const std::string& mute) {
  const std::string tick = mute == kMuteOn ? std::string("p") : tickNote;
  std::string ticks = tempoCommand(speed) + " ml";
  // A sixteenth, a sixteenth's rest and an eighth's rest: one quarter, the beat of every speed.
  for (int beat = 0; beat < beats; ++beat) ticks += (beat == 0 ? " o6 " : " o5 ") + tick + "16 p16 p8";
  return ticks;
}

void playCountIn(Program& program, int speed) {
  const int beats = kCountInBeatsRange.clamp(program.settings.countInBeats);
  if (beats == 0) return;
  const double start = std::max(soundClockSeconds(program) + kCountInLeadSeconds,
                                program.placedSoundEnd + kAfterPlacedSoundSeconds);
  const double length = beats * 60.0 / kSpeedRange.clamp(speed);
  // Nothing follows them that they could run into; the cut only guards against ticks longer than
  // their beats.
  soundAt(program, countInTicks(speed, beats, program.metronomeNote, program.settings.mute), start,
          start + length + kAfterPlacedSoundSeconds);
}

}  // namespace fw
