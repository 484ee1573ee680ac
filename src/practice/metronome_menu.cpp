#include "practice/metronome_menu.h"

#include <string>

#include "options/setting_dialogs.h"
#include "screen/pendulum.h"
#include "shell/menu_rows.h"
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

void runMetronome(Program& program) {
  program.modeKey = std::string(playMode::metronome);
  runPendulum(program);
}

void printMetronomeNote(Program& program, TextPlace at) {
  program.screen.printAt(at.row, at.column, program.metronomeNote);
}

constexpr MenuRow kMetronomeMenuRows[] = {
    {"n", "Note:", {14, 30}, openScreen<chooseMetronomeNote>, printMetronomeNote, 48},
    {"p", "Play", {15, 30}, openScreen<runMetronome>},
    {"e", "Exit", {16, 30}, leaveMenu},
};

}  // namespace

std::span<const MenuRow> metronomeMenuRows() {
  return kMetronomeMenuRows;
}

void metronomeMenu(Program& program) {
  runMenu(program, kMetronomeMenuRows);
}

}  // namespace fw
