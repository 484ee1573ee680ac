#include "practice/metronome_menu.h"

#include <string>

#include "options/setting_dialogs.h"
#include "platform/keys.h"
#include "screen/pendulum.h"
#include "shell/keyboard_input.h"
#include "shell/menu_frame.h"
#include "shell/program.h"
#include "shell/tables.h"

namespace fw {

namespace {

// The keyshift dialog offers the twelve notes, so it picks the tick's note too; the keyshift itself
// is put back as it was. Leaving the dialog with Escape gives the note of the current keyshift.
void chooseMetronomeNote(Program& program) {
  const int keyshift = program.settings.keyshift;
  keyshiftDialog(program);
  const int chosen = program.settings.keyshift;
  program.settings.keyshift = keyshift;
  program.metronomeNote = std::string(noteLetters[chosen]);
}

}  // namespace

void metronomeMenu(Program& program) {
  for (;;) {
    drawMenuFrame(program);
    program.screen.printAt(14, 30, " n --> Note:");
    program.screen.printAt(14, 48, program.metronomeNote);
    program.screen.printAt(15, 30, " p --> Play");
    program.screen.printAt(16, 30, " e --> Exit");

    waitKey(program);
    const std::string key = program.lastKey;
    if (key == "n") {
      chooseMetronomeNote(program);
    } else if (key == "p") {
      program.modeKey = std::string(playMode::metronome);
      runPendulum(program);
    } else if (key == "e" || key == keys::escape) {
      return;
    }
    // Every other key draws the menu again.
  }
}

}  // namespace fw
