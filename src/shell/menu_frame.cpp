/*
 * Clears the screen and draws two nested boxes, the inner 20 pixels inside the outer.
 */
#include "shell/menu_frame.h"

#include "platform/palette.h"
#include "shell/program.h"

namespace fw {

void drawMenuFrame(Program& program) {
  Screen& screen = program.screen;
  screen.clear();
  screen.box(160, 120, 480, 360, colour::red);
  screen.box(180, 140, 460, 340, colour::lightBlue);
}

}  // namespace fw
