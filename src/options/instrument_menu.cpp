/*
 * Lets the user pick a tuning from a paged list, type one of their own, or switch the playing
 * hand, from a table of rows handed to runMenu. Each row with a value pairs its action with a
 * printer that reads program.settings, so the settings carry a choice from one screen to the next.
 * Picking from the list stores just a tuning's name; typing one stores both the text and the name
 * that marks it as the user's own.
 */
#include "options/instrument_menu.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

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
// Shared by the menu row, its printer and the entry field, so typing happens right over the shown
// value.
constexpr int kOwnTuningRow = 13;
constexpr int kFirstTuningRow = 10;
// The list's rows: eleven tunings, then the line that turns the page when there is more than one.
constexpr std::size_t kTuningsPerPage = 11;
constexpr std::string_view kNextPage = "m";

void printTuning(Program& program) {
  program.screen.printAt(12, kValueColumn, instrumentOf(program.settings).name);
}

void printOwnTuning(Program& program) {
  program.screen.printAt(kOwnTuningRow, kValueColumn, program.settings.ownTuning);
}

void printHand(Program& program) {
  // The blank after "Left" wipes the last letter of a "Right" printed there before.
  program.screen.printAt(14, kValueColumn, program.settings.leftHanded == kMuteOn ? "Left " : "Right");
}

MenuStep toggleHand(Program& program) {
  std::string& left = program.settings.leftHanded;
  // Any value other than kMuteOn counts as right-handed, so the first toggle turns it to left.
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
  // The own tuning is chosen by typing it, from the instrument menu; the list holds the others.
  std::vector<const Tuning*> listed;
  for (const Tuning& tuning : kTunings) {
    if (tuning.name != kOwnTuningName) listed.push_back(&tuning);
  }
  // Rounds up: 11 tunings make (11 + 10) / 11 = 1 page, 12 make 2.
  const std::size_t pages = (listed.size() + kTuningsPerPage - 1) / kTuningsPerPage;
  const std::string_view current = instrumentOf(program.settings).name;
  for (std::size_t page = 0;;) {
    drawMenuFrame(program);
    for (std::size_t i = page * kTuningsPerPage; i < std::min(listed.size(), (page + 1) * kTuningsPerPage);
         ++i) {
      const int row = kFirstTuningRow + static_cast<int>(i % kTuningsPerPage);
      if (listed[i]->name == current) program.screen.printAt(row, 26, "*");
      program.screen.printAt(row, 28, menuLine(listed[i]->key, listed[i]->name));
    }
    if (pages > 1) program.screen.printAt(kFirstTuningRow + kTuningsPerPage, 28, menuLine(kNextPage, "More"));
    // An unknown key just waits again, without a redraw.
    for (;;) {
      waitKey(program);
      if (program.lastKey == keys::escape) return;
      // Tested before the tunings, so with several pages this key always turns the page.
      if (pages > 1 && program.lastKey == kNextPage) break;
      // Searches the whole list, so a tuning's key works from whichever page is showing.
      for (const Tuning* tuning : listed) {
        if (program.lastKey == tuning->key) {
          program.settings.tuning = std::string(tuning->name);
          return;
        }
      }
    }
    // Wraps from the last page to the first.
    page = (page + 1) % pages;
  }
}

void ownTuningEntry(Program& program) {
  // Blanks columns 43 to 57, 15 characters, so no tail of the old value shows beside the new text.
  program.screen.printAt(kOwnTuningRow, kValueColumn, std::string(57 - kValueColumn + 1, ' '));
  program.screen.locate(kOwnTuningRow, kValueColumn);
  // Offered as it is, so that Enter alone takes it up again after another tuning.
  program.editText = program.settings.ownTuning;
  program.editBoxX = -1;
  editLine(program);
  // Leaves before any setting is touched.
  if (program.editText == keys::escape) return;
  if (isOwnTuningText(program.editText)) {
    program.settings.ownTuning = program.editText;
    program.settings.tuning = std::string(kOwnTuningName);
    return;
  }
  drawMenuFrame(program);
  program.screen.printAt(11, 26, "Not a tuning to string:");
  // Cut to 28 characters to bound the line, however much was typed.
  program.screen.printAt(12, 28, program.editText.substr(0, 28));
  program.screen.printAt(14, 26, "Six note names, low to high,");
  program.screen.printAt(15, 26, "as E A D G B E; each string");
  program.screen.printAt(16, 26, "down a fourth at most or up");
  program.screen.printAt(17, 26, "a half step, and higher than");
  program.screen.printAt(18, 26, "the one below it.");
  waitAnyKey(program);
}

}  // namespace fw
