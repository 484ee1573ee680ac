#include "music/scale_player.h"

#include <string>

#include "music/note_output.h"
#include "music/scale_construction.h"
#include "screen/practice_screen.h"
#include "shell/clock.h"
#include "shell/keyboard_input.h"
#include "shell/program.h"
#include "shell/waits.h"

namespace fw {

namespace {

// The handler's own view: a pause is a state it keeps while it waits, and never hands back.
enum class KeyState { proceed, paused, stop, restart };

constexpr double kScaleNoteLength = 4;  // sixteenths: every scale note is a quarter
// Step play sounds each note briefly, a quarter at the fastest tempo, and then waits for the user.
constexpr const char* kStepPlayTempo = "t240";

bool inStepPlay(const Program& program) {
  return program.modeKey == "i";
}

void runOptionsMenu(Program& program) {
  holdClock(program);
  // The options menu opens here once it exists; the player restarts after it either way.
  startClock(program);
}

}  // namespace

PlayControl handlePlayKey(Program& program) {
  const bool stepPlay = inStepPlay(program);
  KeyState state = KeyState::proceed;
  for (;;) {
    const std::string& key = program.lastKey;
    if (key == "e") {
      state = KeyState::stop;
    } else if (key == " ") {
      if (stepPlay) {
        state = KeyState::proceed;
      } else {
        state = state == KeyState::paused ? KeyState::proceed : KeyState::paused;
      }
    } else if (key == "o") {
      runOptionsMenu(program);
      state = KeyState::restart;
    } else if (key == "r") {
      state = KeyState::restart;
    } else if (stepPlay) {
      // Step play moves on only for a command key.
      waitKey(program);
      continue;
    }

    if (state == KeyState::paused) {
      waitKey(program);
      continue;
    }
    switch (state) {
      case KeyState::stop:
        return PlayControl::stop;
      case KeyState::restart:
        return PlayControl::restart;
      default:
        return PlayControl::proceed;
    }
  }
}

void playScale(Program& program) {
  const bool stepPlay = inStepPlay(program);
  for (;;) {  // every restart comes back here and rebuilds from the settings
    const ScaleSteps steps = buildScaleSteps(program);
    const std::string tempoCommand =
        stepPlay ? kStepPlayTempo : "t " + std::to_string(program.settings.speed);
    program.noteLength = kScaleNoteLength;
    // A key typed ahead of continuous play is dropped, so play does not pause or stop at once.
    if (!stepPlay) pollKeyboard(program);

    program.screen.clear();
    drawPracticeScreen(program);
    const ScaleRun run = scaleRange(program.settings, steps);

    bool restart = false;
    while (!restart) {
      startClock(program);
      sound(program, tempoCommand);
      const ScalePass pass = nextPass(steps, run, program.settings, program.random);
      for (const int note : pass) {
        if (!stepPlay) program.lastKey = pollKeyboard(program);
        showNote(program, note);
        if (stepPlay) waitKey(program);
        const PlayControl control = handlePlayKey(program);
        if (control == PlayControl::stop) {
          holdClock(program);
          program.screen.clear();
          return;
        }
        if (control == PlayControl::restart) {
          restart = true;
          break;
        }
      }
    }
  }
}

}  // namespace fw
