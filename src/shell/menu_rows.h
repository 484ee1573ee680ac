#pragma once

#include <span>
#include <string>
#include <string_view>

#include "shell/screen_layout.h"

namespace fw {

struct Program;

// What a menu does once the action of a key is done.
enum class MenuStep {
  redraw,  // draw the whole menu again, then wait for the next key
  stay,    // the action has brought its own line up to date: wait for the next key as it is
  values,  // the action has changed settings in place: print every row's value again, then wait
  leave,   // return to the menu's caller
};

struct MenuRow;
// What the keys of a row do; the row is theirs, so an action can work at its row's place.
using MenuAction = MenuStep (*)(Program&, const MenuRow&);
// Prints what belongs beside a line (the setting it changes) at the place given, the value's place
// of its row. Text starts there; a number, which brings its own leading blank, a cell before it.
using MenuValue = void (*)(Program&, TextPlace);

// One line of a menu: the keys that choose it (one character each), what it does in words, where
// the line stands, what the keys do, and the value shown beside it, if any, on the same row from
// its own column. The line is made from the row, " s --> Scales Practice" (the keys joined by "/"
// and set right in two cells, an arrow, the label), so a line never names a key other than the
// ones that choose it.
struct MenuRow {
  std::string_view keys;
  std::string_view label;
  TextPlace where;
  MenuAction action;
  MenuValue value = nullptr;
  int valueColumn = 0;
};

// Where a row's value is shown, and entered where it is typed in place.
constexpr TextPlace valuePlace(const MenuRow& row) {
  return {row.where.row, row.valueColumn};
}
// Prints a row's value (if it has one) at its place.
void printValue(Program& program, const MenuRow& row);

// The way out of a menu: Escape chooses the row with this action too.
MenuStep leaveMenu(Program& program, const MenuRow& row);

// The action of a line that opens a screen of its own (a dialog, a submenu, a player), after which the
// menu is drawn again.
template <void (*screen)(Program&)>
MenuStep openScreen(Program& program, const MenuRow&) {
  screen(program);
  return MenuStep::redraw;
}

// The text of a row's line; and of a line of these keys and label where a menu is no table of rows.
std::string menuLine(const MenuRow& row);
std::string menuLine(std::string_view keys, std::string_view label);

// Prints every row's line, each followed by its value, in the order of the rows.
void drawMenuRows(Program& program, std::span<const MenuRow> rows);

// The row a key chooses: the row that lists it, or for Escape the way out; nothing for any other key
// (an extended key, a capital, Escape where there is no way out).
const MenuRow* chosenRow(std::span<const MenuRow> rows, std::string_view key);

// What a menu shows besides its rows (a title, the song chosen), at places of its own.
using MenuHeading = void (*)(Program&);

// A whole single-key menu: the frame, the heading (if any), the rows; then a key at a time, doing what
// its row says, until a row leaves. A key that chooses no row draws the menu again.
void runMenu(Program& program, std::span<const MenuRow> rows, MenuHeading heading = nullptr);

}  // namespace fw
