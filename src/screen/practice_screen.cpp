#include "screen/practice_screen.h"

#include <string_view>

#include "options/tempo_names.h"
#include "platform/palette.h"
#include "screen/clef.h"
#include "screen/neck.h"
#include "screen/note_markers.h"
#include "shell/instruments.h"
#include "shell/program.h"
#include "shell/screen_layout.h"
#include "shell/setting_ranges.h"
#include "shell/tables.h"

namespace fw {

namespace {

constexpr int kFrameColour = colour::cyan;
constexpr int kStaffColour = colour::white;

// E2, the lowest note whose head the standard panel holds clear of its frame: the head of D2 and
// D#2, a line lower, reaches row 409 and would sit on the frame's inner lines.
constexpr int kLowestNoteOfStandardPanel = 1;

void drawKeyHelp(Program& program) {
  Screen& screen = program.screen;
  const auto [row, column] = kKeyHelpPlace;
  screen.printAt(row, column, " o:  ->Options");
  screen.printAt(row + 1, column, " r:  ->Restart");
  screen.printAt(row + 2, column, " e:  ->Exit");
  screen.printAt(row + 3, column, program.modeKey == playMode::step ? "<sp> ->NextNote" : "<sp> ->Pause");
}

}  // namespace

int staffPanelBottom(const Instrument& instrument) {
  return instrument.lowestNote() < kLowestNoteOfStandardPanel ? kDeepStaffPanelBottom : kStaffPanelBottom;
}

void drawPracticeFrames(Program& program) {
  Screen& screen = program.screen;
  for (int k = 0; k <= 4; ++k) screen.box(k, k, 639 - k, 479 - k, kFrameColour);
  const int bottom = staffPanelBottom(instrumentOf(program));
  screen.box(290, 5, 634, bottom, kFrameColour);
  screen.box(291, 7, 632, bottom - 1, kFrameColour);
  screen.box(292, 9, 630, bottom - 2, kFrameColour);
  screen.box(293, 11, 628, 150, kFrameColour);
  screen.box(294, 13, 626, 149, kFrameColour);
  screen.box(480, 14, 480, 148, kFrameColour);
  screen.box(294, 120, 480, 120, kFrameColour);
}

void drawStaff(Program& program) {
  for (int y = 240; y <= 320; y += 20) program.screen.line(330, y, 560, y, kStaffColour);
  // Taken before the clef and any note, so that putting it back leaves a bare staff column.
  captureStaff(program);
  drawClef(program, 340, 208);
}

void drawPracticeScreen(Program& program) {
  drawNeck(program);
  drawPracticeFrames(program);
  drawKeyHelp(program);
  drawStaff(program);
  drawStatusPanel(program);
}

void drawStatusPanel(Program& program) {
  Screen& screen = program.screen;
  const Settings& settings = program.settings;
  // The values all start at one column; the speed is a number and brings its own leading blank.
  screen.printAt(kTimeRow, kPanelLabelColumn, "Time:    ");
  screen.printAt(kSpeedRow, kPanelLabelColumn, "Speed:   ");
  screen.printAt(kTempoRow, kPanelLabelColumn, "Tempo:   ");
  printPlaySpeed(program);
  screen.printAt(kMuteRow, kPanelLabelColumn, "Mute:    ");
  screen.printAt(kMuteRow, kPanelValueColumn, settings.mute);
  screen.printAt(kKeyshiftRow, kPanelLabelColumn, "Keyshift:");
  screen.printAt(kKeyshiftRow, kPanelValueColumn,
                 noteNames[static_cast<std::size_t>(kKeyshiftRange.clamp(settings.keyshift))]);
  drawNoteLabel(program);
}

void drawNoteLabel(Program& program) {
  program.screen.printAt(kNoteRow, kPanelLabelColumn, "Note:");
}

void printPlaySpeed(Program& program) {
  Screen& screen = program.screen;
  const int speed = program.passSpeed > 0 ? program.passSpeed : program.settings.speed;
  screen.locate(kSpeedRow, kPanelValueColumn - 1);
  // Four cells, so a speed of two digits wipes the last digit of one of three.
  screen.print("    ");
  screen.locate(kSpeedRow, kPanelValueColumn - 1);
  screen.printNumber(kSpeedRange.clamp(speed));
  screen.locate(kTempoRow, kPanelValueColumn);
  tempoName(program, speed);
}

}  // namespace fw
