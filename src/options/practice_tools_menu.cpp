#include "options/practice_tools_menu.h"

#include <string>
#include <string_view>

#include "options/setting_dialogs.h"
#include "shell/program.h"
#include "shell/setting_ranges.h"

namespace fw {

namespace {

constexpr int kValueColumn = 48;
// Below the rows, inside the frame: what a refused number may be.
constexpr int kMessageRow = 21;
constexpr int kMessageColumn = 30;
constexpr int kMessageWidth = 26;

void clearMessage(Program& program) {
  program.screen.printAt(kMessageRow, kMessageColumn, std::string(kMessageWidth, ' '));
}

std::string_view onOff(bool on) {
  return on ? "On " : "Off";
}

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
  clearMessage(program);
  program.settings.trainer.on = !program.settings.trainer.on;
  printTrainer(program);
  return MenuStep::stay;
}

MenuStep toggleCountIn(Program& program) {
  clearMessage(program);
  program.settings.countInBeats = program.settings.countInBeats > 0 ? 0 : kCountInBeatsRange.highest;
  printCountIn(program);
  return MenuStep::stay;
}

// A number typed in place of the value; one outside the range keeps the value as it was, and the
// menu says what the value may be until the next key's action.
template <int row, int SpeedTrainer::*field, const SettingRange& range, const char* what, MenuValue print>
MenuStep enterNumber(Program& program) {
  clearMessage(program);
  program.screen.printAt(row, kValueColumn - 1, "      ");
  int& value = program.settings.trainer.*field;
  const auto typed = wholeNumberEntry(program, row, kValueColumn, 0);
  if (!typed) return MenuStep::redraw;
  if (range.contains(*typed)) {
    value = *typed;
    return MenuStep::redraw;
  }
  program.screen.printAt(row, kValueColumn - 1, "      ");
  print(program);
  program.screen.printAt(kMessageRow, kMessageColumn,
                         "No such " + std::string(what) + ": " + std::to_string(range.lowest) + " to " +
                             std::to_string(range.highest));
  return MenuStep::stay;
}

constexpr char kSpeed[] = "speed";
constexpr char kStep[] = "step";

constexpr MenuRow kPracticeToolsMenuRows[] = {
    {"t", "Trainer:", {12, 30}, toggleTrainer, printTrainer},
    {"s",
     "Start:",
     {13, 30},
     enterNumber<13, &SpeedTrainer::startSpeed, kSpeedRange, kSpeed, printStartSpeed>,
     printStartSpeed},
    {"p",
     "Step:",
     {14, 30},
     enterNumber<14, &SpeedTrainer::step, kTrainerStepRange, kStep, printStep>,
     printStep},
    {"g",
     "Target:",
     {15, 30},
     enterNumber<15, &SpeedTrainer::targetSpeed, kSpeedRange, kSpeed, printTarget>,
     printTarget},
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
