#include "options/instrument_menu.h"

#include <string>
#include <string_view>

#include "platform/keys.h"
#include "shell/instruments.h"
#include "shell/keyboard_input.h"
#include "shell/menu_frame.h"
#include "shell/program.h"
#include "shell/setting_ranges.h"

namespace fw {

namespace {

// The values start where the longest line ends, and the longest tuning name ends at the frame.
constexpr int kValueColumn = 43;
constexpr int kOwnTuningRow = 13;
constexpr int kFirstTuningRow = 10;

void printTuning(Program& program) {
  program.screen.printAt(12, kValueColumn, instrumentOf(program.settings).name);
}

void printOwnTuning(Program& program) {
  program.screen.printAt(kOwnTuningRow, kValueColumn, program.settings.ownTuning);
}

void printHand(Program& program) {
  program.screen.printAt(14, kValueColumn, program.settings.leftHanded == kMuteOn ? "Left " : "Right");
}

MenuStep toggleHand(Program& program) {
  std::string& left = program.settings.leftHanded;
  left = std::string(left == kMuteOn ? kMuteOff : kMuteOn);
  printHand(program);
  return MenuStep::stay;
}

void printHeading(Program& program) {
  program.screen.printAt(10, 24, "          Instrument");
}

constexpr MenuRow kInstrumentMenuRows[] = {
    {"t", "Tuning:", {12, 24}, openScreen<tuningMenu>, printTuning},
    {"u", "Own tuning:", {kOwnTuningRow, 24}, openScreen<ownTuningEntry>, printOwnTuning},
    {"h", "Hand:", {14, 24}, toggleHand, printHand},
    {"e", "Exit", {16, 24}, leaveMenu},
};

}  // namespace

void instrumentMenu(Program& program) {
  runMenu(program, kInstrumentMenuRows, printHeading);
}

std::span<const MenuRow> instrumentMenuRows() {
  return kInstrumentMenuRows;
}

void tuningMenu(Program& program) {
  drawMenuFrame(program);
  const std::string_view current = instrumentOf(program.settings).name;
  for (std::size_t i = 0; i < kTunings.size(); ++i) {
    const Tuning& tuning = kTunings[i];
    const int row = kFirstTuningRow + static_cast<int>(i);
    if (tuning.name == current) program.screen.printAt(row, 26, "*");
    program.screen.printAt(row, 28, menuLine(tuning.key, tuning.name));
  }
  for (;;) {
    waitKey(program);
    if (program.lastKey == keys::escape) return;
    for (const Tuning& tuning : kTunings) {
      if (program.lastKey == tuning.key) {
        program.settings.tuning = std::string(tuning.name);
        return;
      }
    }
  }
}

void ownTuningEntry(Program& program) {
  program.screen.printAt(kOwnTuningRow, kValueColumn, std::string(57 - kValueColumn + 1, ' '));
  program.screen.locate(kOwnTuningRow, kValueColumn);
  program.editText.clear();
  program.editBoxX = -1;
  editLine(program);
  if (program.editText == keys::escape) return;
  if (isOwnTuningText(program.editText)) {
    program.settings.ownTuning = program.editText;
    program.settings.tuning = std::string(kOwnTuningName);
    return;
  }
  drawMenuFrame(program);
  program.screen.printAt(11, 26, "Not a tuning to string:");
  program.screen.printAt(12, 28, program.editText.substr(0, 28));
  program.screen.printAt(14, 26, "Six note names, low to high,");
  program.screen.printAt(15, 26, "as E A D G B E; each string");
  program.screen.printAt(16, 26, "down a fourth at most or up");
  program.screen.printAt(17, 26, "a half step, and higher than");
  program.screen.printAt(18, 26, "the one below it.");
  waitAnyKey(program);
}

}  // namespace fw
