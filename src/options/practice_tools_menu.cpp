#include "options/practice_tools_menu.h"

#include <string>
#include <string_view>

#include "options/latency_calibration.h"
#include "options/setting_dialogs.h"
#include "platform/keys.h"
#include "platform/practice_log.h"
#include "shell/keyboard_input.h"
#include "shell/latency_setting.h"
#include "shell/menu_frame.h"
#include "shell/program.h"
#include "shell/setting_ranges.h"

namespace fw {

namespace {

constexpr int kValueColumn = 48;
// Below the rows, inside the frame: what a refused number may be.
constexpr int kMessageRow = 21;
constexpr int kMessageColumn = 30;
constexpr int kMessageWidth = 26;
// "Not set", or from "-100 ms" to "1000 ms".
constexpr int kLatencyValueWidth = 7;
constexpr const char* kCalibrating = "Listening to the clicks";

void clearMessage(Program& program) {
  program.screen.printAt(kMessageRow, kMessageColumn, std::string(kMessageWidth, ' '));
}

// Both texts fill three cells, so "On " leaves no letter of "Off" behind when printed over it.
std::string_view onOff(bool on) {
  return on ? "On " : "Off";
}

template <int SpeedTrainer::*field>
void printNumber(Program& program, TextPlace at) {
  program.screen.locate(at.row, at.column - 1);
  program.screen.printNumber(program.settings.trainer.*field);
}

void printTrainer(Program& program, TextPlace at) {
  program.screen.printAt(at.row, at.column, onOff(program.settings.trainer.on));
}
void printCountIn(Program& program, TextPlace at) {
  program.screen.printAt(at.row, at.column, onOff(program.settings.countInBeats > 0));
}

MenuStep toggleTrainer(Program& program, const MenuRow&) {
  clearMessage(program);
  program.settings.trainer.on = !program.settings.trainer.on;
  return MenuStep::values;
}

// The latency: what the calibration measured, or that it has not been.
void printLatency(Program& program, TextPlace at) {
  const int ms = program.settings.latencyMs;
  std::string text = kLatencyMsRange.contains(ms) ? std::to_string(ms) + " ms" : "Not set";
  text.resize(kLatencyValueWidth, ' ');
  program.screen.printAt(at.row, at.column, text);
}

// Measures the latency again; a calibration that hears no clicks says why and keeps the value.
MenuStep calibrate(Program& program, const MenuRow&) {
  clearMessage(program);
  program.screen.printAt(kMessageRow, kMessageColumn, kCalibrating);
  const std::string refused = calibrateLatency(program);
  clearMessage(program);
  if (refused.empty()) return MenuStep::values;
  program.screen.printAt(kMessageRow, kMessageColumn, refused);
  return MenuStep::stay;
}

MenuStep toggleCountIn(Program& program, const MenuRow&) {
  clearMessage(program);
  program.settings.countInBeats = program.settings.countInBeats > 0 ? 0 : kCountInBeatsRange.highest;
  return MenuStep::values;
}

// A number typed in place of the value; one outside the range keeps the value as it was, and the
// menu says what the value may be until the next key's action.
template <int SpeedTrainer::*field, const SettingRange& range, const char* what>
MenuStep enterNumber(Program& program, const MenuRow& row) {
  clearMessage(program);
  const TextPlace at = valuePlace(row);
  program.screen.printAt(at.row, at.column - 1, "      ");
  int& value = program.settings.trainer.*field;
  const auto typed = wholeNumberEntry(program, at.row, at.column, 0);
  if (!typed) return MenuStep::redraw;
  if (range.contains(*typed)) {
    value = *typed;
    return MenuStep::redraw;
  }
  program.screen.printAt(at.row, at.column - 1, "      ");
  printValue(program, row);
  program.screen.printAt(kMessageRow, kMessageColumn,
                         "No such " + std::string(what) + ": " + std::to_string(range.lowest) + " to " +
                             std::to_string(range.highest));
  return MenuStep::stay;
}

// Clears the practice log once the user says yes, as the main menu's quit asks; the menu then
// says that it is done. The log's records are the user's: nothing else removes them.
MenuStep clearLog(Program& program, const MenuRow&) {
  drawMenuFrame(program);
  program.screen.printAt(14, 29, "Clear the practice log?");
  program.screen.printAt(16, 33, " <y>    <n>");
  for (;;) {
    waitKey(program);
    if (program.lastKey == "n" || program.lastKey == keys::escape) return MenuStep::redraw;
    if (program.lastKey == "y") break;
  }
  const bool cleared = clearPracticeLog(program.fileFolder);
  drawMenuFrame(program);
  drawMenuRows(program, practiceToolsMenuRows());
  program.screen.printAt(kMessageRow, kMessageColumn,
                         cleared ? "Practice log cleared" : "Practice log not cleared");
  return MenuStep::stay;
}

constexpr char kSpeed[] = "speed";
constexpr char kStep[] = "step";

constexpr MenuRow kPracticeToolsMenuRows[] = {
    {"t", "Trainer:", {12, 30}, toggleTrainer, printTrainer, kValueColumn},
    {"s",
     "Start:",
     {13, 30},
     enterNumber<&SpeedTrainer::startSpeed, kSpeedRange, kSpeed>,
     printNumber<&SpeedTrainer::startSpeed>,
     kValueColumn},
    {"p",
     "Step:",
     {14, 30},
     enterNumber<&SpeedTrainer::step, kTrainerStepRange, kStep>,
     printNumber<&SpeedTrainer::step>,
     kValueColumn},
    {"g",
     "Target:",
     {15, 30},
     enterNumber<&SpeedTrainer::targetSpeed, kSpeedRange, kSpeed>,
     printNumber<&SpeedTrainer::targetSpeed>,
     kValueColumn},
    {"c", "Count-in:", {17, 30}, toggleCountIn, printCountIn, kValueColumn},
    {"l", "Latency:", {18, 30}, calibrate, printLatency, kValueColumn},
    {"x", "Clear practice log", {19, 30}, clearLog},
    {"e", "Exit", {20, 30}, leaveMenu},
};

}  // namespace

std::span<const MenuRow> practiceToolsMenuRows() {
  return kPracticeToolsMenuRows;
}

void practiceToolsMenu(Program& program) {
  runMenu(program, kPracticeToolsMenuRows);
}

}  // namespace fw
