#include "options/instrument_menu.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "options/setting_dialogs.h"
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
// The cells from the value column to the frame's inner side, which runs through column 58.
constexpr std::size_t kValueWidth = 57 - kValueColumn + 1;
// The refusal shows what was typed from this column to the frame, on two rows at most.
constexpr int kRefusedColumn = 28;
constexpr std::size_t kRefusedWidth = 57 - kRefusedColumn + 1;
constexpr int kFirstTuningRow = 10;
// The list's rows: eleven tunings, then the line that turns the page when there is more than one.
constexpr std::size_t kTuningsPerPage = 11;
constexpr std::string_view kNextPage = "m";

void printTuning(Program& program, TextPlace at) {
  program.screen.printAt(at.row, at.column, instrumentOf(program).name);
}

// The own tuning in capitals, one blank apart; six names with signs are two cells longer than the
// room there is, so they are shown run together, each name still starting with its capital letter.
std::string shownOwnTuning(const std::string& ownTuning) {
  std::string shown = ownTuningText(ownTuning).value_or(ownTuning);
  if (shown.size() > kValueWidth) std::erase(shown, ' ');
  shown.resize(kValueWidth, ' ');
  return shown;
}

void printOwnTuning(Program& program, TextPlace at) {
  program.screen.printAt(at.row, at.column, shownOwnTuning(program.settings.ownTuning));
}

// What was typed, as it was typed, on the rows of the refusal: broken at a blank where it can be,
// and marked as going on where even two rows do not hold it.
void printRefused(Program& program, std::string_view typed) {
  for (int row = 12; row <= 13 && !typed.empty(); ++row) {
    const std::string_view line = takeLine(typed, kRefusedWidth);
    if (row == 13 && !typed.empty()) {
      program.screen.printAt(row, kRefusedColumn, std::string(line.substr(0, kRefusedWidth - 3)) + "...");
    } else {
      program.screen.printAt(row, kRefusedColumn, line);
    }
  }
}

void printHand(Program& program, TextPlace at) {
  program.screen.printAt(at.row, at.column, program.settings.leftHanded == kMuteOn ? "Left " : "Right");
}

MenuStep toggleHand(Program& program, const MenuRow&) {
  std::string& left = program.settings.leftHanded;
  left = std::string(left == kMuteOn ? kMuteOff : kMuteOn);
  return MenuStep::values;
}

// Below the rows, inside the frame: what a refused reference may be.
constexpr int kReferenceMessageRow = 18;
constexpr int kReferenceMessageColumn = 26;

void printReferenceA4(Program& program, TextPlace at) {
  program.screen.printAt(at.row, at.column, std::to_string(program.settings.referenceA4Hz) + " Hz");
}

// The reference typed in place of its value; one outside the range keeps the value as it was, and
// the menu says what it may be.
MenuStep enterReferenceA4(Program& program, const MenuRow& row) {
  const TextPlace at = valuePlace(row);
  program.screen.printAt(kReferenceMessageRow, kReferenceMessageColumn, std::string(kRefusedWidth, ' '));
  program.screen.printAt(at.row, at.column, std::string(kValueWidth, ' '));
  const std::optional<int> typed = wholeNumberEntry(program, at.row, at.column, 0);
  if (!typed) return MenuStep::redraw;
  if (kReferenceA4Range.contains(*typed)) {
    program.settings.referenceA4Hz = *typed;
    return MenuStep::redraw;
  }
  program.screen.printAt(at.row, at.column, std::string(kValueWidth, ' '));
  printValue(program, row);
  program.screen.printAt(kReferenceMessageRow, kReferenceMessageColumn,
                         "No such A4: " + std::to_string(kReferenceA4Range.lowest) + " to " +
                             std::to_string(kReferenceA4Range.highest) + " Hz");
  return MenuStep::stay;
}

void printHeading(Program& program) {
  program.screen.printAt(10, 24, "          Instrument");
}

constexpr MenuRow kInstrumentMenuRows[] = {
    {"t", "Tuning:", {12, 24}, openScreen<tuningMenu>, printTuning, kValueColumn},
    {"u", "Own tuning:", {13, 24}, ownTuningEntry, printOwnTuning, kValueColumn},
    {"h", "Hand:", {14, 24}, toggleHand, printHand, kValueColumn},
    {"a", "A4 pitch:", {15, 24}, enterReferenceA4, printReferenceA4, kValueColumn},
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
  // The own tuning is chosen by typing it, from the instrument menu; the list holds the others.
  std::vector<const Tuning*> listed;
  for (const Tuning& tuning : kTunings) {
    if (tuning.name != kOwnTuningName) listed.push_back(&tuning);
  }
  const std::size_t pages = (listed.size() + kTuningsPerPage - 1) / kTuningsPerPage;
  const std::string_view current = instrumentOf(program).name;
  for (std::size_t page = 0;;) {
    drawMenuFrame(program);
    for (std::size_t i = page * kTuningsPerPage; i < std::min(listed.size(), (page + 1) * kTuningsPerPage);
         ++i) {
      const int row = kFirstTuningRow + static_cast<int>(i % kTuningsPerPage);
      if (listed[i]->name == current) program.screen.printAt(row, 26, "*");
      program.screen.printAt(row, 28, menuLine(listed[i]->key, listed[i]->name));
    }
    if (pages > 1) program.screen.printAt(kFirstTuningRow + kTuningsPerPage, 28, menuLine(kNextPage, "More"));
    for (;;) {
      waitKey(program);
      if (program.lastKey == keys::escape) return;
      if (pages > 1 && program.lastKey == kNextPage) break;
      for (const Tuning* tuning : listed) {
        if (program.lastKey == tuning->key) {
          program.settings.tuning = std::string(tuning->name);
          return;
        }
      }
    }
    page = (page + 1) % pages;
  }
}

MenuStep ownTuningEntry(Program& program, const MenuRow& row) {
  const TextPlace at = valuePlace(row);
  program.screen.printAt(at.row, at.column, std::string(kValueWidth, ' '));
  program.screen.locate(at.row, at.column);
  // Offered as it is kept, so that Enter alone takes it up again after another tuning.
  program.editText = ownTuningText(program.settings.ownTuning).value_or(program.settings.ownTuning);
  program.editBoxX = -1;
  // The field holds as much as any text the editor takes, and shows its end and the block inside
  // the frame.
  editLine(program, kValueWidth - 1);
  if (program.editText == keys::escape) return MenuStep::redraw;
  if (const std::optional<std::string> kept = ownTuningText(program.editText)) {
    program.settings.ownTuning = *kept;
    program.settings.tuning = std::string(kOwnTuningName);
    return MenuStep::redraw;
  }
  drawMenuFrame(program);
  program.screen.printAt(11, 26, "Not a tuning to string:");
  printRefused(program, program.editText);
  program.screen.printAt(14, 26, "Six note names, low to high,");
  program.screen.printAt(15, 26, "as E A D G B E; each string");
  program.screen.printAt(16, 26, "down a fourth at most or up");
  program.screen.printAt(17, 26, "a half step, and higher than");
  program.screen.printAt(18, 26, "the one below it.");
  waitAnyKey(program);
  return MenuStep::redraw;
}

}  // namespace fw
