#include "top/main_menu.h"

#include <string>

#include "options/options_menu.h"
#include "platform/keys.h"
#include "platform/palette.h"
#include "platform/program_end.h"
#include "platform/version.h"
#include "practice/chord_practice.h"
#include "practice/ear_training.h"
#include "practice/fretboard_quiz.h"
#include "practice/metronome_menu.h"
#include "practice/scales_menu.h"
#include "practice/song_menu.h"
#include "practice/tuner.h"
#include "shell/keyboard_input.h"
#include "shell/menu_frame.h"
#include "shell/menu_rows.h"
#include "shell/program.h"

namespace fw {

namespace {

// Every open string is marked at fret 0, without a capo bar; the capo is back afterwards.
void tuneWithoutCapo(Program& program) {
  const int capo = program.settings.capo;
  program.settings.capo = 0;
  tuner(program);
  program.settings.capo = capo;
}

constexpr MenuRow kMainMenuRows[] = {
    {"s", "Scales Practice", {13, 30}, openScreen<scalesMenu>},
    {"p", "Song Practice", {14, 30}, openScreen<songMenu>},
    {"t", "Tune Guitar", {15, 30}, openScreen<tuneWithoutCapo>},
    {"m", "Metronome", {16, 30}, openScreen<metronomeMenu>},
    {"o", "Options", {17, 30}, openScreen<optionsMenu>},
    {"a", "About FW", {18, 30}, openScreen<showAbout>},
    {"q", "Quit", {19, 30}, openScreen<confirmQuit>},
    // Below the others, apart: the seven lines stand where they always have. The chords take the
    // row between; the one under the quiz lies across the frame.
    {"c", "Chord Practice", {20, 30}, openScreen<listenedChordPractice>},
    {"f", "Fretboard Quiz", {21, 30}, openScreen<fretboardQuiz>},
    // No row is left below the quiz, so the ear training stands just above the others. Its key is
    // not "e", which leaves every other menu: a learner backing out with one "e" too many stays here.
    {"h", "Ear Training", {12, 30}, openScreen<earTraining>},
};

}  // namespace

std::span<const MenuRow> mainMenuRows() {
  return kMainMenuRows;
}

void mainMenu(Program& program) {
  for (;;) {
    drawMenuFrame(program);
    drawMenuRows(program, kMainMenuRows);
    waitKey(program);
    // Every key is kept as the mode last chosen, whether it chooses a line or not.
    program.modeKey = program.lastKey;
    if (const MenuRow* row = chosenRow(kMainMenuRows, program.modeKey)) row->action(program, *row);
    // Every other key draws the menu again.
  }
}

void confirmQuit(Program& program) {
  drawMenuFrame(program);
  program.screen.printAt(14, 33, "Are you sure?");
  program.screen.printAt(16, 33, " <y>    <n>");
  for (;;) {
    waitKey(program);
    const std::string& key = program.lastKey;
    if (key == "y") {
      program.screen.clear();
      throw ProgramEnd{ProgramEnd::Reason::quit, ""};
    }
    if (key == "n" || key == keys::escape) return;
  }
}

void showAbout(Program& program) {
  drawMenuFrame(program);
  program.screen.printAt(12, 25, std::string("  ") + kNamedVersion);
  program.screen.printAt(20, 25, "   Press any key to continue   ");
  for (int y = 290; y <= 292; ++y) program.screen.line(200, y, 440, y, colour::red);
  waitKey(program);
}

}  // namespace fw
