/*
 * Runs a menu from a table of rows, each with its keys, label, place and action. runMenu draws
 * them, looks up the row for each key, and lets the step its action returns decide whether to wait
 * on, reprint values, redraw or leave.
 */
#include "shell/menu_rows.h"

#include "platform/keys.h"
#include "shell/keyboard_input.h"
#include "shell/menu_frame.h"
#include "shell/program.h"

namespace fw {

// Also serves as a mark: chosenRow compares a row's action with it to find the row Escape stands
// for.
MenuStep leaveMenu(Program&, const MenuRow&) {
  return MenuStep::leave;
}

void printValue(Program& program, const MenuRow& row) {
  if (row.value != nullptr) row.value(program, valuePlace(row));
}

std::string menuLine(const MenuRow& row) {
  return menuLine(row.keys, row.label);
}

// Keys "q" with label "Quit" give " q --> Quit"; keys "ab" are shown as "a/b".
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
    printValue(program, row);
  }
}

const MenuRow* chosenRow(std::span<const MenuRow> rows, std::string_view key) {
  for (const MenuRow& row : rows) {
    // The first matching row wins, so a key listed in two rows reaches the earlier one.
    if (key.size() == 1 && row.keys.find(key[0]) != std::string_view::npos) return &row;
    if (key == keys::escape && row.action == leaveMenu) return &row;
  }
  return nullptr;
}

void runMenu(Program& program, std::span<const MenuRow> rows, MenuHeading heading) {
  for (;;) {
    drawMenuFrame(program);
    if (heading != nullptr) heading(program);
    drawMenuRows(program, rows);
    MenuStep step = MenuStep::stay;
    while (step == MenuStep::stay || step == MenuStep::values) {
      waitKey(program);
      const MenuRow* row = chosenRow(rows, program.lastKey);
      // A key that no row claims redraws the whole menu.
      step = row != nullptr ? row->action(program, *row) : MenuStep::redraw;
      if (step == MenuStep::values) {
        // Reprints every row's value, as one action may change what another row shows.
        for (const MenuRow& each : rows) printValue(program, each);
      }
    }
    if (step == MenuStep::leave) return;
  }
}

}  // namespace fw
