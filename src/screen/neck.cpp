#include "screen/neck.h"

#include <string>

#include "platform/palette.h"
#include "shell/fatal_stop.h"
#include "shell/program.h"
#include "shell/setting_ranges.h"
#include "shell/tables.h"

namespace fw {

namespace {

// Row of fret wire k at the neck's left edge (wire 0 is the nut): the frets close up towards the body.
constexpr int fretLineY(int k) {
  return 51 + 37 * k - k * (k - 1) / 2;
}

void drawBodyEdge(Screen& screen) {
  screen.circle(165, 697, 270, colour::brown);
  screen.paint(165, 470, colour::brown);
  // The neck strip is cut out of the body again, so the neck lies on top of it.
  screen.box(115, 0, 195, 480, colour::black);
  screen.paint(120, 450, colour::black);
}

void drawFretWires(Screen& screen) {
  for (int k = 0; k <= 20; ++k) {
    for (int d = -1; d <= 1; ++d) screen.line(116, fretLineY(k) + d, 195, fretLineY(k) - 3 + d, colour::blue);
  }
  for (int d = 0; d <= 2; ++d) screen.line(116, 50 + d, 195, 47 + d, colour::brown);  // the nut
}

void drawHeadstock(Screen& screen) {
  for (int i = 0; i < 6; ++i) screen.line(110 + i, 50, 93 + i, 35, colour::brown);
  for (int i = 0; i < 4; ++i) screen.line(93 + i, 35, 83 + i, 0, colour::brown);
  screen.line(195, 50, 205, 30, colour::brown);
  screen.line(196, 50, 206, 30, colour::brown);
  screen.line(205, 30, 195, 0, colour::brown);
  screen.line(206, 30, 196, 0, colour::brown);
  for (int p : {0, 50}) {
    screen.line(110 + p, 15, 105 + p, 0, colour::brown);
    screen.line(109 + p, 15, 104 + p, 0, colour::brown);
    screen.line(135 + p, 15, 130 + p, 0, colour::brown);
    screen.line(134 + p, 15, 129 + p, 0, colour::brown);
    screen.line(133 + p, 15, 128 + p, 0, colour::brown);
    screen.line(125 + p, 25, 110 + p, 15, colour::brown);
    screen.line(125 + p, 25, 135 + p, 15, colour::brown);
  }
}

void drawStrings(Screen& screen) {
  for (int s = 1; s <= 6; ++s) screen.line(stringX(s), 50, stringX(s), 480, colour::cyan);
  // Above the nut the strings fan in towards their tuning pegs.
  constexpr int kPegX[] = {108, 118, 128, 153, 163, 173};
  for (int s = 1; s <= 6; ++s) screen.line(stringX(s), 50, kPegX[s - 1], 0, colour::cyan);
}

void drawNeckEdge(Screen& screen) {
  screen.line(116, 50, 116, 480, colour::brown);
  screen.line(110, 50, 110, 428, colour::brown);
  screen.line(112, 50, 112, 429, colour::brown);
  screen.line(114, 50, 114, 430, colour::brown);
  for (int fret : {5, 7, 9}) screen.circle(112, fretY[fret], 2, colour::white);
}

// A bar across the neck at the capo fret's marking row, so that a note marked at that fret sits on it.
void drawCapoBar(Screen& screen, int capo) {
  const int y = fretY[capo];
  screen.line(227, y + 5, 195, y + 4, colour::darkGrey);
  screen.line(227, y - 15, 195, y - 13, colour::darkGrey);
  screen.line(88, y + 11, 108, y + 8, colour::darkGrey);
  screen.line(88, y - 11, 108, y - 10, colour::darkGrey);
  for (int x = 225; x <= 227; ++x) screen.line(x, y + 5, x, y - 15, colour::brown);
  for (int d = 5; d >= -5; --d) screen.line(90, y - d, 227, y - d - 5, colour::lightGrey);
  screen.line(90, y - 6, 225, y - 11, colour::brown);
  screen.line(90, y + 6, 225, y + 1, colour::brown);
  for (int x = 90; x >= 88; --x) screen.line(x, y + 11, x, y - 11, colour::brown);
}

}  // namespace

void drawNeck(Program& program) {
  program.markerX = -1;
  program.markerY = -1;
  Screen& screen = program.screen;
  drawBodyEdge(screen);
  drawFretWires(screen);
  drawHeadstock(screen);
  drawStrings(screen);
  drawNeckEdge(screen);
  const int capo = kCapoRange.clamp(program.settings.capo);
  if (capo != 0) drawCapoBar(screen, capo);
}

void resolvePosition(Program& program) {
  // Past fret 8 a moved note would land beyond the twelfth fret, off the marked part of the neck.
  const int capo = kCapoRange.clamp(program.settings.capo);
  while (program.noteFret < capo) {
    if (program.noteString == 1) {
      const std::string position = formatNumber(program.noteString) + formatNumber(program.noteFret);
      fatalStop(program, {position, "error: invalid fret"});
    }
    // The B string is tuned a major third above the G string, every other string a fourth.
    const int interval = program.noteString == 5 ? 4 : 5;
    --program.noteString;
    program.noteFret += interval;
  }
}

}  // namespace fw
