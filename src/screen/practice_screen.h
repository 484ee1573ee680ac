#pragma once

namespace fw {

struct Instrument;
struct Program;

// The bottom row of the right-hand panel's outer frame (its two inner frames run one and two rows
// above). The panel reaches further down only for an instrument whose lowest note is written below
// the low E: the seven-string's B1 on its fifth ledger line, drop C's C2 under its fourth, the D2
// of drop D and the D#2 of a guitar tuned down on the fourth.
constexpr int kStaffPanelBottom = 410;
constexpr int kDeepStaffPanelBottom = 440;
int staffPanelBottom(const Instrument& instrument);

// The whole practice screen on a cleared screen: neck, frames, key help, staff with clef, status.
void drawPracticeScreen(Program& program);
void drawStatusPanel(Program& program);
// "Note:", the label of the played note's name, which the tuner's panel shows too.
void drawNoteLabel(Program& program);
// The speed and tempo of the status panel brought up to date: the speed of the pass while the speed
// trainer runs (program.passSpeed), the speed setting otherwise.
void printPlaySpeed(Program& program);

// The parts the tuner screen shares with it:
// the cyan frames round the screen, the right-hand panel and the status box;
void drawPracticeFrames(Program& program);
// the five staff lines, the staff's bare note column taken for restoring, and the clef.
void drawStaff(Program& program);

}  // namespace fw
