#include "music/count_in.h"

#include <algorithm>

#include "music/player_frame.h"
#include "shell/program.h"
#include "shell/setting_ranges.h"
#include "shell/waits.h"

namespace fw {

namespace {

constexpr int kBeatsInBar = 4;
// Far enough ahead for the sound device to take the first tick in time.
constexpr double kCountInLeadSeconds = 0.1;
// After what the metronome placed last, so that its last tick is not cut.
constexpr double kAfterPlacedSoundSeconds = 0.02;

}  // namespace

std::string countInBar(int speed, const std::string& tickNote, const std::string& mute) {
  const std::string tick = mute == kMuteOn ? std::string("p") : tickNote;
  std::string bar = tempoCommand(speed) + " ml";
  // A sixteenth, a sixteenth's rest and an eighth's rest: one quarter, the beat of every speed.
  for (int beat = 0; beat < kBeatsInBar; ++beat) bar += (beat == 0 ? " o6 " : " o5 ") + tick + "16 p16 p8";
  return bar;
}

void playCountIn(Program& program, int speed) {
  const double start = std::max(soundClockSeconds(program) + kCountInLeadSeconds,
                                program.placedSoundEnd + kAfterPlacedSoundSeconds);
  const double barSeconds = kBeatsInBar * 60.0 / kSpeedRange.clamp(speed);
  // Nothing follows it that it could run into; the cut only guards against a bar longer than four
  // beats.
  soundAt(program, countInBar(speed, program.metronomeNote, program.settings.mute), start,
          start + barSeconds + kAfterPlacedSoundSeconds);
}

}  // namespace fw
