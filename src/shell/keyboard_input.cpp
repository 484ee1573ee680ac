/*
 * Waits for keys and builds a one-line editor on that wait. waitKey hands its key over in lastKey,
 * where editLine reads it; editLine works on a copy of editText and writes the result back only on
 * Enter or Escape.
 */
#include "shell/keyboard_input.h"

#include "platform/keys.h"
#include "platform/palette.h"
#include "shell/clock.h"
#include "shell/program.h"
#include "shell/waits.h"

namespace fw {

namespace {

constexpr char kFullBlock = static_cast<char>(219);
constexpr std::size_t kEditCapacity = 256;

}  // namespace

void waitKey(Program& program) {
  for (;;) {
    std::string key = pollKeyboard(program);
    if (!key.empty()) {
      program.lastKey = std::move(key);
      return;
    }
    // The wait is given the next clock tick as its deadline, so the loop may come round without a
    // key and poll again.
    program.host.waitForKey(nextClockDeadline(program));
  }
}

void editLine(Program& program, std::size_t shown) {
  Screen& screen = program.screen;
  const int fieldRow = screen.cursorRow();
  const int fieldColumn = screen.cursorColumn();
  if (program.editBoxX != -1) {
    screen.box(program.editBoxX, program.editBoxY, program.editBoxX + 135, program.editBoxY + 24,
               colour::darkGrey);
  }
  std::string buffer = program.editText;
  for (;;) {
    screen.locate(fieldRow, fieldColumn);
    // With 20 characters and room for 15, first is 5 and the last 15 are shown.
    const std::size_t first = buffer.size() > shown ? buffer.size() - shown : 0;
    screen.print(std::string_view(buffer).substr(first));
    screen.print(std::string(1, kFullBlock));
    // The blank wipes the block's old cell after a backspace.
    if (buffer.size() < shown) screen.print(" ");

    waitKey(program);
    // lastKey has at least one character here, as waitKey does not return on an empty key.
    const unsigned char firstCode = static_cast<unsigned char>(program.lastKey[0]);
    if (firstCode == keys::kBackspaceCode) {
      if (!buffer.empty()) buffer.pop_back();
    } else if (firstCode == keys::kEnterCode) {
      program.editText = buffer;
      return;
    } else if (firstCode == keys::kEscapeCode) {
      // The edited copy is dropped, so a caller must check for Escape before using editText as
      // text.
      program.editText = keys::escape;
      return;
    } else if (firstCode < 32 || firstCode > 126) {
      // Other control keys and all extended keys have no effect on the text.
    } else if (buffer.size() >= kEditCapacity) {
      // A full buffer refuses the character; Backspace is tested earlier and still works.
      beep(program);
    } else {
      buffer += static_cast<char>(firstCode);
    }
  }
}

void waitAnyKey(Program& program) {
  program.screen.printAt(20, 24, "    hit any key to continue...");
  waitKey(program);
}

}  // namespace fw
