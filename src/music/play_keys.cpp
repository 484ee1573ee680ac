/*
 * Decides what a key pressed during play does. The key becomes an event, a transition without side
 * effects turns state and event into the next step, and a loop carries the steps out, opening the
 * options or waiting for keys, until one needs no further key.
 */
#include "music/play_keys.h"

#include "options/options_menu.h"
#include "platform/keys.h"
#include "shell/clock.h"
#include "shell/keyboard_input.h"
#include "shell/program.h"

namespace fw {

PlayKeyEvent playKeyEvent(std::string_view key) {
  if (key == "e") return PlayKeyEvent::stop;
  if (key == "r") return PlayKeyEvent::restart;
  if (key == "o") return PlayKeyEvent::options;
  if (key == keys::space) return PlayKeyEvent::pauseOrNext;
  return PlayKeyEvent::other;
}

PlayKeyStep playKeyStep(PlayKeyState state, PlayKeyEvent event, PlayKeyMode mode) {
  const bool stepPlay = mode == PlayKeyMode::step;
  switch (event) {
    case PlayKeyEvent::stop:
      return {PlayKeyState::stop, false, false};
    case PlayKeyEvent::restart:
      return {PlayKeyState::restart, false, false};
    case PlayKeyEvent::options:
      return {PlayKeyState::restart, true, false};
    case PlayKeyEvent::pauseOrNext:
      // In continuous play the first space pauses and waits, and a second goes on; in step play a
      // single space goes on at once.
      if (stepPlay || state == PlayKeyState::paused) return {PlayKeyState::proceed, false, false};
      return {PlayKeyState::paused, false, true};
    case PlayKeyEvent::other:
      break;
  }
  // No command: step play waits for one, a pause goes on, continuous play goes on playing.
  return {state, false, stepPlay || state == PlayKeyState::paused};
}

PlayControl handlePlayKey(Program& program) {
  const PlayKeyMode mode = program.modeKey == playMode::step ? PlayKeyMode::step : PlayKeyMode::continuous;
  PlayKeyState state = PlayKeyState::proceed;
  for (;;) {
    // The first pass judges the key already in lastKey, before any wait.
    const PlayKeyStep step = playKeyStep(state, playKeyEvent(program.lastKey), mode);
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
    // Only proceed arrives here: a paused step always asks for another key, so the loop cannot end
    // on it.
    default:
      return PlayControl::proceed;
  }
}

}  // namespace fw
