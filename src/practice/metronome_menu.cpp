#include "practice/metronome_menu.h"

#include <cctype>
#include <string>

#include "options/setting_dialogs.h"
#include "platform/keys.h"
#include "screen/pendulum.h"
#include "shell/beat_grid.h"
#include "shell/keyboard_input.h"
#include "shell/menu_rows.h"
#include "shell/program.h"
#include "shell/setting_ranges.h"
#include "shell/tables.h"

namespace fw {

namespace {

// The keyshift dialog offers the twelve notes, so it picks the tick's note too; the keyshift itself
// is put back as it was. Leaving the dialog with Escape gives the note of the current keyshift.
void chooseMetronomeNote(Program& program) {
  const int keyshift = program.settings.keyshift;
  keyshiftDialog(program);
  const int chosen = program.settings.keyshift;
  program.settings.keyshift = keyshift;
  program.metronomeNote = std::string(noteLetters[chosen]);
}

void runMetronome(Program& program) {
  program.modeKey = std::string(playMode::metronome);
  runPendulum(program);
}

void printMetronomeNote(Program& program, TextPlace at) {
  program.screen.printAt(at.row, at.column, program.metronomeNote);
}

// A value's place holds at most this much of the line, so a shorter value wipes a longer one.
constexpr std::size_t kValueWidth = 10;

void printPadded(Program& program, TextPlace at, std::string text) {
  text.resize(kValueWidth, ' ');
  program.screen.printAt(at.row, at.column, text);
}

std::string orOff(std::string_view name) {
  return name.empty() ? std::string("off") : std::string(name);
}

// The speed the taps give, with the taps of a series still going on beside it.
void printTapSpeed(Program& program, TextPlace at) {
  std::string text = std::to_string(program.settings.speed);
  const TapTempo& taps = program.metronomeTaps;
  if (taps.tapping(program.host.monotonicSeconds())) text += " (" + std::to_string(taps.taps()) + ")";
  printPadded(program, at, text);
}

void printMeter(Program& program, TextPlace at) {
  printPadded(program, at, orOff(meterOf(program.settings.metronome).name));
}

void printSubdivision(Program& program, TextPlace at) {
  printPadded(program, at, orOff(subdivisionOf(program.settings.metronome).name));
}

void printGap(Program& program, TextPlace at) {
  const MetronomeSettings& m = program.settings.metronome;
  printPadded(program, at,
              m.gapBarsOn > 0 && m.gapBarsOff > 0
                  ? std::to_string(m.gapBarsOn) + "+" + std::to_string(m.gapBarsOff)
                  : std::string("off"));
}

// Each "t" a tap, timed as it is taken: from the fourth on, the speed is the taps'.
MenuStep tapSpeed(Program& program, const MenuRow&) {
  if (const std::optional<int> found = program.metronomeTaps.tap(program.host.monotonicSeconds()))
    program.settings.speed = *found;
  return MenuStep::values;
}

// "m" and "s" step through the meters and the subdivisions, after the last back to none.
MenuStep nextMeter(Program& program, const MenuRow&) {
  int& meter = program.settings.metronome.meter;
  meter = (meter + 1) % static_cast<int>(meterShapes().size());
  return MenuStep::values;
}

MenuStep nextSubdivision(Program& program, const MenuRow&) {
  int& subdivision = program.settings.metronome.subdivision;
  subdivision = (subdivision + 1) % static_cast<int>(subdivisions().size());
  return MenuStep::values;
}

// The leading whole number of `text` from `at` on, past any blanks; -1 when there is none. `at`
// moves past it.
int wholeNumberAt(const std::string& text, std::size_t& at) {
  while (at < text.size() && text[at] == ' ') ++at;
  int value = -1;
  for (; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])) != 0; ++at) {
    value = std::min((value < 0 ? 0 : value) * 10 + (text[at] - '0'), 1000);
  }
  return value;
}

// The gap trainer typed in place: bars ticking and bars silent, "2+1" or "2 1". Escape leaves it as
// it was; an entry without both numbers, or a 0, turns it off; each is kept to 16 bars at most.
MenuStep gapEntry(Program& program, const MenuRow& row) {
  const TextPlace at = valuePlace(row);
  printPadded(program, at, "");
  program.screen.locate(at.row, at.column);
  program.editText.clear();
  program.editBoxX = -1;
  editLine(program, kValueWidth);
  if (program.editText == keys::escape) return MenuStep::redraw;
  const std::string& text = program.editText;
  std::size_t from = 0;
  const int on = wholeNumberAt(text, from);
  while (from < text.size() && (text[from] == ' ' || text[from] == '+' || text[from] == ',')) ++from;
  const int off = wholeNumberAt(text, from);
  MetronomeSettings& m = program.settings.metronome;
  const bool set = on > 0 && off > 0;
  m.gapBarsOn = set ? kGapBarsRange.clamp(on) : 0;
  m.gapBarsOff = set ? kGapBarsRange.clamp(off) : 0;
  return MenuStep::redraw;
}

constexpr int kValueColumn = 48;

constexpr MenuRow kMetronomeMenuRows[] = {
    {"t", "Tap speed:", {10, 30}, tapSpeed, printTapSpeed, kValueColumn},
    {"m", "Meter:", {11, 30}, nextMeter, printMeter, kValueColumn},
    {"s", "Subdivide:", {12, 30}, nextSubdivision, printSubdivision, kValueColumn},
    {"g", "Gap bars:", {13, 30}, gapEntry, printGap, kValueColumn},
    {"n", "Note:", {14, 30}, openScreen<chooseMetronomeNote>, printMetronomeNote, kValueColumn},
    {"p", "Play", {15, 30}, openScreen<runMetronome>},
    {"e", "Exit", {16, 30}, leaveMenu},
};

}  // namespace

std::span<const MenuRow> metronomeMenuRows() {
  return kMetronomeMenuRows;
}

void metronomeMenu(Program& program) {
  runMenu(program, kMetronomeMenuRows);
}

}  // namespace fw
