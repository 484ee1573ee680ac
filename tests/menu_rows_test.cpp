#include "shell/menu_rows.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "headless_fixture.h"
#include "options/instrument_menu.h"
#include "options/options_menu.h"
#include "options/practice_tools_menu.h"
#include "platform/keys.h"
#include "practice/ear_training.h"
#include "practice/fretboard_quiz.h"
#include "practice/metronome_menu.h"
#include "practice/scales_menu.h"
#include "practice/song_menu.h"
#include "top/main_menu.h"

namespace fw {
namespace {

MenuStep stayHere(Program&, const MenuRow&) {
  return MenuStep::stay;
}

TEST(MenuRows, ALineIsMadeOfItsKeysAndItsLabel) {
  const struct {
    MenuRow row;
    std::string line;
  } cases[] = {
      {{"s", "Scales Practice", {13, 30}, stayHere}, " s --> Scales Practice"},
      {{"e", "Exit", {20, 30}, leaveMenu}, " e --> Exit"},
      // Two keys of one line, the arrow still under the others'.
      {{"+-", "Speed:", {11, 29}, stayHere}, "+/- --> Speed:"},
  };
  // With two keys the prefix is one cell longer, so that row starts at column 29 instead of 30 and
  // both arrows begin at column 33.
  for (const auto& c : cases) EXPECT_EQ(menuLine(c.row), c.line);
}

TEST(MenuRows, AKeyChoosesTheRowThatListsItAndEscapeTheWayOut) {
  const MenuRow rows[] = {
      {"+-", "Speed:", {11, 29}, stayHere},
      {"v", "Mute:", {12, 30}, stayHere},
      {"e", "Exit", {13, 30}, leaveMenu},
  };
  // Its action is not leaveMenu, so Escape finds nothing here, although the label says Quit.
  const MenuRow noWayOut[] = {{"q", "Quit", {13, 30}, stayHere}};
  const struct {
    std::string key;
    std::span<const MenuRow> rows;
    // Compared by address: chosenRow must return a pointer into the table it was given, not to a
    // copy, and null when no row matches.
    const MenuRow* chosen;
  } cases[] = {
      {"+", rows, &rows[0]},
      {"-", rows, &rows[0]},
      {"v", rows, &rows[1]},
      {"e", rows, &rows[2]},
      {keys::escape, rows, &rows[2]},
      {keys::escape, noWayOut, nullptr},
      {"q", noWayOut, &noWayOut[0]},
      // Letters count in lower case only; the "/" of a shown pair is no key; an extended key never
      // matches, nor two keys at once.
      {"V", rows, nullptr},
      {"/", rows, nullptr},
      {keys::up, rows, nullptr},
      {"+-", rows, nullptr},
      {"x", rows, nullptr},
  };
  for (const auto& c : cases) EXPECT_EQ(chosenRow(c.rows, c.key), c.chosen) << "key \"" << c.key << "\"";
}

// Every menu's rows: inside the frame's text area, one key each, no line over another, and each line
// where its row says once the menu is drawn with its values.
TEST(MenuRows, EveryMenuShowsEachRowWhereItSaysWithAKeyOfItsOwn) {
  using Menu = void (*)(Program&);
  const struct {
    const char* name;
    Menu menu;
    std::span<const MenuRow> rows;
  } menus[] = {
      {"main menu", [](Program& program) { mainMenu(program); }, mainMenuRows()},
      {"scales menu", scalesMenu, scalesMenuRows()},
      {"song menu", songMenu, songMenuRows()},
      {"metronome menu", metronomeMenu, metronomeMenuRows()},
      {"options menu", optionsMenu, optionsMenuRows()},
      {"practice tools menu", practiceToolsMenu, practiceToolsMenuRows()},
      {"quiz menu", fretboardQuiz, fretboardQuizRows()},
      {"ear training menu", earTraining, earTrainingRows()},
  };
  for (const auto& m : menus) {
    std::set<char> keys;
    std::set<std::pair<int, int>> cells;
    HeadlessRun run;
    run.host.advance(1);
    try {
      m.menu(run.program);
    } catch (const ProgramEnd&) {
    }
    for (const MenuRow& row : m.rows) {
      const std::string line = menuLine(row);
      const int last = row.where.column + static_cast<int>(line.size()) - 1;
      EXPECT_TRUE(row.where.row >= 10 && row.where.row <= 21 && row.where.column >= 24 && last <= 57)
          << m.name << ": \"" << line << "\" leaves the frame";
      EXPECT_NE(row.action, nullptr) << m.name << ": \"" << line << "\" does nothing";
      for (char key : row.keys)
        EXPECT_TRUE(keys.insert(key).second) << m.name << ": two rows of the key " << key;
      for (int column = row.where.column; column <= last; ++column) {
        EXPECT_TRUE(cells.insert({row.where.row, column}).second)
            << m.name << ": \"" << line << "\" is written over another line";
      }
      EXPECT_EQ(run.text(row.where.row, row.where.column, static_cast<int>(line.size())), line) << m.name;
    }
  }
}

// A value is printed at the place of its own row: every menu's rows drawn lower down show each
// value as far lower down, as it was beside its line.
TEST(MenuRows, EachValueIsPrintedAtItsOwnRowsPlace) {
  const struct {
    const char* name;
    std::span<const MenuRow> rows;
  } menus[] = {
      {"options menu", optionsMenuRows()},       {"practice tools menu", practiceToolsMenuRows()},
      {"instrument menu", instrumentMenuRows()}, {"metronome menu", metronomeMenuRows()},
      {"scales menu", scalesMenuRows()},         {"song menu", songMenuRows()},
      {"ear training menu", earTrainingRows()},
  };
  constexpr int kLower = 8;
  // From a cell before the value's place (a number's leading blank) to the frame's last text column.
  const auto valueCells = [](const HeadlessRun& run, const MenuRow& row, int shift) {
    const TextPlace at = valuePlace(row);
    return run.text(at.row + shift, at.column - 1, 57 - at.column + 2);
  };
  for (const auto& m : menus) {
    HeadlessRun run;
    run.program.screen.clear();
    drawMenuRows(run.program, m.rows);
    std::vector<std::string> shown;
    for (const MenuRow& row : m.rows) shown.push_back(row.value != nullptr ? valueCells(run, row, 0) : "");
    std::vector<MenuRow> lower(m.rows.begin(), m.rows.end());
    for (MenuRow& row : lower) row.where.row += kLower;
    run.program.screen.clear();
    drawMenuRows(run.program, lower);
    for (std::size_t i = 0; i < lower.size(); ++i) {
      if (lower[i].value == nullptr) continue;
      EXPECT_NE(shown[i].find_first_not_of(' '), std::string::npos) << m.name << ": " << menuLine(lower[i]);
      EXPECT_EQ(valueCells(run, lower[i], 0), shown[i]) << m.name << ": " << menuLine(lower[i]);
    }
  }
}

}  // namespace
}  // namespace fw
