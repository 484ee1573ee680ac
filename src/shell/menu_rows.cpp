#include "shell/menu_rows.h"

#include "platform/keys.h"
#include "shell/keyboard_input.h"
#include "shell/menu_frame.h"
#include "shell/program.h"

namespace fw {

MenuStep leaveMenu(Program&) {
  return MenuStep::leave;
}

std::string menuLine(const MenuRow& row) {
  return menuLine(row.keys, row.label);
}

std::string menuLine(std::string_view keys, std::string_view label) {
  std::string shownKeys;
  for (char key : keys) {
    if (!shownKeys.empty()) shownKeys += '/';
    shownKeys += key;
  }
  // One key stands in the second of two cells, so the arrows of a menu line up under each other.
  if (shownKeys.size() < 2) shownKeys.insert(0, 2 - shownKeys.size(), ' ');
  return shownKeys + " --> " + std::string(label);
}

void drawMenuRows(Program& program, std::span<const MenuRow> rows) {
  for (const MenuRow& row : rows) {
    program.screen.printAt(row.where.row, row.where.column, menuLine(row));
    if (row.value != nullptr) row.value(program);
  }
}

const MenuRow* chosenRow(std::span<const MenuRow> rows, std::string_view key) {
  for (const MenuRow& row : rows) {
    if (key.size() == 1 && row.keys.find(key[0]) != std::string_view::npos) return &row;
    if (key == keys::escape && row.action == leaveMenu) return &row;
  }
  return nullptr;
}

void runMenu(Program& program, std::span<const MenuRow> rows, MenuValue heading) {
  for (;;) {
    drawMenuFrame(program);
    if (heading != nullptr) heading(program);
    drawMenuRows(program, rows);
    MenuStep step = MenuStep::stay;
    while (step == MenuStep::stay) {
      waitKey(program);
      const MenuRow* row = chosenRow(rows, program.lastKey);
      step = row != nullptr ? row->action(program) : MenuStep::redraw;
    }
    if (step == MenuStep::leave) return;
  }
}

}  // namespace fw
