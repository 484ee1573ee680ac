#include "music/play_keys.h"

#include "options/options_menu.h"
#include "platform/keys.h"
#include "shell/clock.h"
#include "shell/keyboard_input.h"
#include "shell/program.h"

namespace fw {

PlayKeyStep playKeyStep(PlayKeyState state, std::string_view key, bool stepPlay) {
  if (key == "e") return {PlayKeyState::stop, false, false};
  if (key == "r") return {PlayKeyState::restart, false, false};
  if (key == "o") return {PlayKeyState::restart, true, false};
  if (key == keys::space) {
    if (stepPlay || state == PlayKeyState::paused) return {PlayKeyState::proceed, false, false};
    return {PlayKeyState::paused, false, true};
  }
  // No command: step play waits for one, a pause goes on, continuous play goes on playing.
  return {state, false, stepPlay || state == PlayKeyState::paused};
}

PlayControl handlePlayKey(Program& program) {
  const bool stepPlay = program.modeKey == playMode::step;
  PlayKeyState state = PlayKeyState::proceed;
  for (;;) {
    const PlayKeyStep step = playKeyStep(state, program.lastKey, stepPlay);
    if (step.openOptions) {
      holdClock(program);
      optionsMenu(program);
      startClock(program);
    }
    state = step.next;
    if (!step.waitForKey) break;
    waitKey(program);
  }
  switch (state) {
    case PlayKeyState::stop:
      return PlayControl::stop;
    case PlayKeyState::restart:
      return PlayControl::restart;
    default:
      return PlayControl::proceed;
  }
}

}  // namespace fw
