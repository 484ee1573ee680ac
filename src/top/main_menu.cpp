#include "top/main_menu.h"

#include <string>

#include "options/options_menu.h"
#include "platform/keys.h"
#include "platform/palette.h"
#include "platform/program_end.h"
#include "platform/version.h"
#include "practice/metronome_menu.h"
#include "practice/scales_menu.h"
#include "practice/song_menu.h"
#include "practice/tuner.h"
#include "shell/keyboard_input.h"
#include "shell/menu_frame.h"
#include "shell/program.h"

namespace fw {

void mainMenu(Program& program) {
  for (;;) {
    drawMenuFrame(program);
    program.screen.printAt(13, 30, " s --> Scales Practice");
    program.screen.printAt(14, 30, " p --> Song Practice");
    program.screen.printAt(15, 30, " t --> Tune Guitar");
    program.screen.printAt(16, 30, " m --> Metronome");
    program.screen.printAt(17, 30, " o --> Options");
    program.screen.printAt(18, 30, " a --> About FW");
    program.screen.printAt(19, 30, " q --> Quit");

    waitKey(program);
    program.modeKey = program.lastKey;
    const std::string& key = program.modeKey;
    if (key == "q") {
      confirmQuit(program);
    } else if (key == "s") {
      scalesMenu(program);
    } else if (key == "p") {
      songMenu(program);
    } else if (key == "o") {
      optionsMenu(program);
    } else if (key == "m") {
      metronomeMenu(program);
    } else if (key == "t") {
      // Every open string is marked at fret 0, without a capo bar; the capo is back afterwards.
      const int capo = program.settings.capo;
      program.settings.capo = 0;
      tuner(program);
      program.settings.capo = capo;
    } else if (key == "a") {
      showAbout(program);
    }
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
