#include "music/scale_player.h"

#include <string>

#include "music/count_in.h"
#include "music/note_output.h"
#include "music/play_keys.h"
#include "music/player_frame.h"
#include "music/scale_construction.h"
#include "music/speed_trainer.h"
#include "shell/clock.h"
#include "shell/keyboard_input.h"
#include "shell/program.h"
#include "shell/setting_ranges.h"
#include "shell/waits.h"

namespace fw {

namespace {

constexpr double kScaleNoteLength = 4;  // sixteenths: every scale note is a quarter
// Step play sounds each note briefly, a quarter at the fastest tempo, and then waits for the user.
constexpr const char* kStepPlayTempo = "t240";

}  // namespace

void playScale(Program& program) {
  const bool stepPlay = program.modeKey == playMode::step;
  for (;;) {  // every restart comes back here and rebuilds from the settings
    const ScaleSteps steps = buildScaleSteps(program);
    program.noteLength = kScaleNoteLength;
    // A key typed ahead of continuous play is dropped, so play does not pause or stop at once.
    if (!stepPlay) pollKeyboard(program);

    if (!stepPlay) prepareFirstPass(program);
    showPracticeScreen(program);
    const ScaleRun run = scaleRange(program.settings, steps);
    if (!stepPlay) playCountIn(program, startPass(program, 0));

    bool restart = false;
    for (int passNumber = 0; !restart; ++passNumber) {
      startClock(program);
      sound(program, stepPlay ? kStepPlayTempo : tempoCommand(startPass(program, passNumber)));
      const ScalePass pass = nextPass(steps, run, program.settings, program.random);
      // A pass without a note would go round without ever asking for a key.
      if (pass.empty()) {
        leavePlayer(program);
        return;
      }
      for (const int note : pass) {
        if (!stepPlay) program.lastKey = pollKeyboard(program);
        showNote(program, note);
        if (stepPlay) waitKey(program);
        const PlayControl control = handlePlayKey(program);
        if (control == PlayControl::stop) {
          leavePlayer(program);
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
