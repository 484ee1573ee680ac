/*
 * Runs a menu that edits the speed trainer's settings and the count-in directly in the program's
 * settings. A table ties each key to its label position, its action and, for a setting, the
 * printer of its value. The two switches flip and reprint their own value, while the three numbers
 * are typed in place and then ask for a redraw.
 */
#include "options/practice_tools_menu.h"

#include <string_view>

#include "options/setting_dialogs.h"
#include "shell/program.h"
#include "shell/setting_ranges.h"

namespace fw {

namespace {

constexpr int kValueColumn = 48;

// Both texts fill three cells, so "On " leaves no letter of "Off" behind when printed over it.
std::string_view onOff(bool on) {
  return on ? "On " : "Off";
}

// Starts one column early because the screen's number format puts a blank before a value that is
// not negative, so the digits begin at kValueColumn.
void printNumberAt(Program& program, int row, int value) {
  program.screen.locate(row, kValueColumn - 1);
  program.screen.printNumber(value);
}

void printTrainer(Program& program) {
  program.screen.printAt(12, kValueColumn, onOff(program.settings.trainer.on));
}
void printStartSpeed(Program& program) {
  printNumberAt(program, 13, program.settings.trainer.startSpeed);
}
void printStep(Program& program) {
  printNumberAt(program, 14, program.settings.trainer.step);
}
void printTarget(Program& program) {
  printNumberAt(program, 15, program.settings.trainer.targetSpeed);
}
void printCountIn(Program& program) {
  program.screen.printAt(17, kValueColumn, onOff(program.settings.countInBeats > 0));
}

MenuStep toggleTrainer(Program& program) {
  program.settings.trainer.on = !program.settings.trainer.on;
  printTrainer(program);
  return MenuStep::stay;
}

MenuStep toggleCountIn(Program& program) {
  // Zero beats means off. Switching on takes the range's highest count, so a smaller count held
  // before is not restored.
  program.settings.countInBeats = program.settings.countInBeats > 0 ? 0 : kCountInBeatsRange.highest;
  printCountIn(program);
  return MenuStep::stay;
}

// A number typed in place of the value; one outside the range keeps the value as it was.
template <int row, int SpeedTrainer::*field, const SettingRange& range>
MenuStep enterNumber(Program& program) {
  // Clears the old digits, which the field does not offer again; the redraw brings the value back
  // after Escape or a refused entry.
  program.screen.printAt(row, kValueColumn - 1, "      ");
  int& value = program.settings.trainer.*field;
  // The fraction is dropped before the range check, so "72.9" is tested as 72.
  const auto typed = wholeNumberEntry(program, row, kValueColumn, 0);
  if (typed && range.contains(*typed)) value = *typed;
  return MenuStep::redraw;
}

// The row given to enterNumber must match its label's row and the one its printer uses.
constexpr MenuRow kPracticeToolsMenuRows[] = {
    {"t", "Trainer:", {12, 30}, toggleTrainer, printTrainer},
    {"s", "Start:", {13, 30}, enterNumber<13, &SpeedTrainer::startSpeed, kSpeedRange>, printStartSpeed},
    {"p", "Step:", {14, 30}, enterNumber<14, &SpeedTrainer::step, kTrainerStepRange>, printStep},
    {"g", "Target:", {15, 30}, enterNumber<15, &SpeedTrainer::targetSpeed, kSpeedRange>, printTarget},
    {"c", "Count-in:", {17, 30}, toggleCountIn, printCountIn},
    {"e", "Exit", {19, 30}, leaveMenu},
};

}  // namespace

std::span<const MenuRow> practiceToolsMenuRows() {
  return kPracticeToolsMenuRows;
}

void practiceToolsMenu(Program& program) {
  runMenu(program, kPracticeToolsMenuRows);
}

}  // namespace fw
