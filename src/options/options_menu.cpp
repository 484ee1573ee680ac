#include "options/options_menu.h"

#include "platform/keys.h"
#include "shell/keyboard_input.h"
#include "shell/menu_frame.h"
#include "shell/program.h"

namespace fw {

void optionsMenu(Program& program) {
  // Being built: for now only the way out.
  for (;;) {
    drawMenuFrame(program);
    program.screen.printAt(20, 30, " e --> Exit");
    waitKey(program);
    if (program.lastKey == "e" || program.lastKey == keys::escape) return;
  }
}

void tempoMenu(Program& program) {
  drawMenuFrame(program);
  waitKey(program);
}

}  // namespace fw
