/*
 * Runs the main menu as an endless loop, drawing it afresh after each key or screen. The loop is
 * left by an exception: confirmQuit throws ProgramEnd on "y", and otherwise returns to have the
 * menu drawn again.
 */
#include "shell/main_menu.h"

#include "platform/program_end.h"
#include "practice/scales_menu.h"
#include "shell/keyboard_input.h"
#include "shell/program.h"

namespace fw {

namespace {

constexpr char kEscape = 27;

void print(Program& program, int row, int column, std::string_view text) {
  program.screen.locate(row, column);
  program.screen.print(text);
}

}  // namespace

// Clears everything first, so text must be printed after this call.
void drawMenuFrame(Program& program) {
  Screen& screen = program.screen;
  screen.clear();
  screen.box(160, 120, 480, 360, 4);
  screen.box(180, 140, 460, 340, 9);
}

void mainMenu(Program& program) {
  for (;;) {
    drawMenuFrame(program);
    print(program, 13, 30, " s --> Scales Practice");
    print(program, 14, 30, " p --> Song Practice");
    print(program, 15, 30, " t --> Tune Guitar");
    print(program, 16, 30, " m --> Metronome");
    print(program, 17, 30, " o --> Options");
    print(program, 18, 30, " a --> About FW");
    print(program, 19, 30, " q --> Quit");

    waitKey(program);
    // Copied because the screens called below wait for keys of their own and overwrite lastKey.
    program.modeKey = program.lastKey;
    const std::string& key = program.modeKey;
    if (key == "q") {
      confirmQuit(program);
    } else if (key == "s") {
      scalesMenu(program);
    } else if (key == "a") {
      showAbout(program);
    }
    // Every other key draws the menu again.
  }
}

void confirmQuit(Program& program) {
  drawMenuFrame(program);
  print(program, 14, 33, "Are you sure?");
  print(program, 16, 33, " <y>    <n>");
  // Keys other than y, n and Escape are ignored and the question stays on the screen.
  for (;;) {
    waitKey(program);
    const std::string& key = program.lastKey;
    if (key == "y") {
      program.screen.clear();
      throw ProgramEnd{ProgramEnd::Reason::quit, ""};
    }
    if (key == "n" || key == std::string(1, kEscape)) return;
  }
}

void showAbout(Program& program) {
  drawMenuFrame(program);
  print(program, 12, 25, "  Fretwise 2.1");
  print(program, 20, 25, "   Press any key to continue   ");
  // Three lines on neighbouring pixel rows make one bar, inside the inner frame.
  for (int y = 290; y <= 292; ++y) program.screen.line(200, y, 440, y, 4);
  // The key only closes the screen: the menu waits for a new one before it chooses.
  waitKey(program);
}

}  // namespace fw
