#include "options/options_menu.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <string_view>

#include "options/instrument_menu.h"
#include "options/practice_tools_menu.h"
#include "options/setting_dialogs.h"
#include "options/setup_file.h"
#include "options/tempo_names.h"
#include "platform/decimal_text.h"
#include "platform/keys.h"
#include "shell/keyboard_input.h"
#include "shell/menu_frame.h"
#include "shell/menu_rows.h"
#include "shell/program.h"
#include "shell/setting_ranges.h"
#include "shell/tables.h"

namespace fw {

namespace {

// The values are shown from this column; the frame's text area ends at column 57, which leaves the
// direction label ten cells.
constexpr int kValueColumn = 48;
constexpr std::size_t kLabelCells = 57 - kValueColumn + 1;

struct TempoChoice {
  std::string_view key;
  std::string_view name;
  int speed;
};

// The menu's own spelling of 130 differs from the tempo name shown elsewhere; it is kept as users
// have always seen it here.
constexpr std::array<TempoChoice, 7> kTempoChoices{{
    {"l", "Largo:", 50},
    {"a", "Adagio:", 70},
    {"n", "Andante:", 90},
    {"m", "Moderato:", 110},
    {"r", "Allergo:", 130},
    {"v", "Vivace:", 150},
    {"p", "Presto:", 170},
}};

// " l --> Largo:       50": the speed set right, fifteen cells after the arrow.
std::string tempoLine(const TempoChoice& choice) {
  constexpr std::size_t kCells = 15;
  const std::string speed = std::to_string(choice.speed);
  return menuLine(choice.key, std::string(choice.name) +
                                  std::string(kCells - choice.name.size() - speed.size(), ' ') + speed);
}

void printNumberAt(Program& program, TextPlace at, int value) {
  program.screen.locate(at.row, at.column - 1);
  program.screen.printNumber(value);
}

void printSpeedNumber(Program& program, TextPlace at) {
  printNumberAt(program, at, program.settings.speed);
}

void printTempoName(Program& program, TextPlace at) {
  program.screen.locate(at.row, at.column);
  tempoName(program);
}

void printMute(Program& program, TextPlace at) {
  program.screen.printAt(at.row, at.column, program.settings.mute);
}

void printOctaves(Program& program, TextPlace at) {
  printNumberAt(program, at, program.settings.octaves);
}

void printDirection(Program& program, TextPlace at) {
  program.screen.printAt(at.row, at.column,
                         std::string_view(program.settings.directionLabel).substr(0, kLabelCells));
}

void printKeyshift(Program& program, TextPlace at) {
  program.screen.printAt(at.row, at.column, noteNames[static_cast<std::size_t>(program.settings.keyshift)]);
}

void printCapo(Program& program, TextPlace at) {
  printNumberAt(program, at, program.settings.capo);
}

// "+" and "-" change the speed a step at a time, in place (the tempo name with it).
MenuStep changeSpeed(Program& program, const MenuRow&) {
  int& speed = program.settings.speed;
  const bool faster = program.lastKey == "+";
  if (!(faster ? speed < kSpeedRange.highest : speed > kSpeedRange.lowest)) return MenuStep::stay;
  speed += faster ? 1 : -1;
  return MenuStep::values;
}

MenuStep toggleMute(Program& program, const MenuRow&) {
  program.settings.mute = std::string(program.settings.mute == kMuteOn ? kMuteOff : kMuteOn);
  return MenuStep::values;
}

// The capo typed in place of its value. Escape leaves it as it was; an empty entry or one that is
// no number sets 0; a fraction is dropped, as a capo sits at a whole fret.
MenuStep capoEntry(Program& program, const MenuRow& row) {
  const TextPlace at = valuePlace(row);
  program.screen.locate(at.row, at.column);
  program.editText.clear();
  program.editBoxX = -1;
  editLine(program);
  if (program.editText != keys::escape) {
    const double typed = std::clamp(leadingNumber(program.editText), 0.0, double{kCapoRange.highest});
    program.settings.capo = static_cast<int>(std::trunc(typed));
  }
  return MenuStep::redraw;
}

constexpr MenuRow kOptionsMenuRows[] = {
    {"+-", "Speed:", {11, 29}, changeSpeed, printSpeedNumber, kValueColumn},
    {"t", "Tempo:", {12, 30}, openScreen<tempoMenu>, printTempoName, kValueColumn},
    {"o", "Octaves:", {13, 30}, openScreen<octavesDialog>, printOctaves, kValueColumn},
    {"d", "Direction:", {14, 30}, openScreen<directionDialog>, printDirection, kValueColumn},
    {"k", "Keyshift:", {15, 30}, openScreen<keyshiftDialog>, printKeyshift, kValueColumn},
    {"c", "Capo:", {16, 30}, capoEntry, printCapo, kValueColumn},
    {"v", "Mute:", {17, 30}, toggleMute, printMute, kValueColumn},
    {"w", "Write options", {18, 30}, openScreen<writeOptions>},
    {"r", "Read options", {19, 30}, openScreen<readOptions>},
    {"e", "Exit", {20, 30}, leaveMenu},
    {"i", "Instrument", {21, 30}, openScreen<instrumentMenu>},
    // The one free line of the frame above the others: the trainer and the count-in on a menu of
    // their own.
    {"p", "Practice tools", {10, 30}, openScreen<practiceToolsMenu>},
};

}  // namespace

std::span<const MenuRow> optionsMenuRows() {
  return kOptionsMenuRows;
}

void optionsMenu(Program& program) {
  runMenu(program, kOptionsMenuRows);
}

void tempoMenu(Program& program) {
  drawMenuFrame(program);
  program.screen.printAt(12, 30, "                  Speed ");
  for (std::size_t i = 0; i < kTempoChoices.size(); ++i)
    program.screen.printAt(13 + static_cast<int>(i), 30, tempoLine(kTempoChoices[i]));
  for (;;) {
    waitKey(program);
    if (program.lastKey == keys::escape) return;
    for (const TempoChoice& choice : kTempoChoices) {
      if (program.lastKey == choice.key) {
        program.settings.speed = choice.speed;
        return;
      }
    }
  }
}

}  // namespace fw
