/*
 * Shows the scales menu and the style menu opened from it. The two share program.settings.style:
 * styleMenu writes it and printStyle shows it beside the "Mode:" row. The play rows store their
 * way of playing in program.modeKey and then start playScale, while "l" opens the listening
 * screen.
 */
#include "practice/scales_menu.h"

#include <array>
#include <string>
#include <string_view>

#include "music/listen_play.h"
#include "music/scale_player.h"
#include "platform/keys.h"
#include "shell/keyboard_input.h"
#include "shell/menu_frame.h"
#include "shell/menu_rows.h"
#include "shell/program.h"
#include "shell/scale_styles.h"

namespace fw {

namespace {

// The key that turns the style menu to its other page, and what its line says on each page; the line
// stands below the styles.
constexpr std::string_view kPageKey = "m";
// Indexed by page - 1, as pages count from 1.
constexpr std::array<std::string_view, kStyleMenuPages> kPageTurnLabels{"More styles", "Back"};
constexpr int kPageTurnRow = 20;
constexpr int kPageTurnColumn = 27;

// The mode key has to be stored before playScale is called, which is given nothing but the
// program; it stays set afterwards.
MenuStep playScaleIn(Program& program, std::string_view playMode) {
  program.modeKey = std::string(playMode);
  playScale(program);
  return MenuStep::redraw;
}

// The style as the setting keeps it ("PenMajor", not the menu's "PT Major").
void printStyle(Program& program, TextPlace at) {
  program.screen.printAt(at.row, at.column, program.settings.style);
}

constexpr MenuRow kScalesMenuRows[] = {
    {"m", "Mode:", {14, 30}, openScreen<styleMenu>, printStyle, 48},
    {"p",
     "Play",
     {15, 30},
     [](Program& program, const MenuRow&) { return playScaleIn(program, playMode::continuous); }},
    {"s",
     "Step Play",
     {16, 30},
     [](Program& program, const MenuRow&) { return playScaleIn(program, playMode::step); }},
    {"e", "Main Menu", {17, 30}, leaveMenu},
    {"l", "Listen", {18, 30}, openScreen<listenScale>},
};

}  // namespace

std::string styleMenuLine(std::string_view key, std::string_view label) {
  return std::string(key) + " -> " + std::string(label);
}

std::span<const MenuRow> scalesMenuRows() {
  return kScalesMenuRows;
}

void scalesMenu(Program& program) {
  runMenu(program, kScalesMenuRows);
}

// Redraws the whole page after each key that neither chooses nor leaves, so an unknown key changes
// nothing.
void styleMenu(Program& program) {
  int page = 1;
  for (;;) {
    drawMenuFrame(program);
    for (const ScaleStyle& style : kScaleStyles) {
      if (style.where.page == page)
        program.screen.printAt(style.where.row, style.where.column, styleMenuLine(style.key, style.label));
    }
    program.screen.printAt(kPageTurnRow, kPageTurnColumn,
                           styleMenuLine(kPageKey, kPageTurnLabels[static_cast<std::size_t>(page - 1)]));

    waitKey(program);
    if (program.lastKey == keys::escape) return;
    if (program.lastKey == kPageKey) {
      // Steps round the pages: with two, 1 gives 1 % 2 + 1 = 2, and 2 gives 2 % 2 + 1 = 1.
      page = page % kStyleMenuPages + 1;
      continue;
    }
    for (const ScaleStyle& style : kScaleStyles) {
      // The page is tested along with the key, so a style that is not on screen cannot be chosen
      // by its key.
      if (style.where.page == page && program.lastKey == style.key) {
        // Keeps the style's name, not the label shown in the menu.
        program.settings.style = std::string(style.name);
        return;
      }
    }
  }
}

}  // namespace fw
