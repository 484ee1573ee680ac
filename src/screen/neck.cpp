#include "screen/neck.h"

#include <algorithm>
#include <string>

#include "platform/palette.h"
#include "shell/fatal_stop.h"
#include "shell/instruments.h"
#include "shell/program.h"
#include "shell/setting_ranges.h"
#include "shell/tables.h"

namespace fw {

namespace {

// Row of fret wire k at the neck's left edge (wire 0 is the nut): the frets close up towards the body.
constexpr int fretLineY(int k) {
  return 51 + 37 * k - k * (k - 1) / 2;
}

// Draws in the neck's own columns: as given for a right-handed neck, mirrored for a left-handed one.
class NeckPen {
 public:
  NeckPen(Screen& screen, bool mirrored) : screen_(screen), mirrored_(mirrored) {}

  int x(int column) const { return mirrored_ ? kMirrorSum - column : column; }
  void line(int x1, int y1, int x2, int y2, int c) { screen_.line(x(x1), y1, x(x2), y2, c); }
  void box(int x1, int y1, int x2, int y2, int c) {
    screen_.box(std::min(x(x1), x(x2)), y1, std::max(x(x1), x(x2)), y2, c);
  }
  void circle(double centreX, double centreY, double radius, int c) {
    screen_.circle(mirrored_ ? kMirrorSum - centreX : centreX, centreY, radius, c);
  }
  void paint(int px, int py, int c) { screen_.paint(x(px), py, c); }
  // The body is the same either way round; only the neck lying on it turns.
  Screen& unmirrored() { return screen_; }

 private:
  Screen& screen_;
  bool mirrored_;
};

void drawBodyEdge(NeckPen& pen) {
  pen.unmirrored().circle(165, 697, 270, colour::brown);
  pen.unmirrored().paint(165, 470, colour::brown);
  // The neck strip is cut out of the body again, so the neck lies on top of it.
  pen.box(115, 0, 195, 480, colour::black);
  pen.paint(120, 450, colour::black);
}

void drawFretWires(NeckPen& pen) {
  for (int k = 0; k <= 20; ++k) {
    for (int d = -1; d <= 1; ++d) pen.line(116, fretLineY(k) + d, 195, fretLineY(k) - 3 + d, colour::blue);
  }
  for (int d = 0; d <= 2; ++d) pen.line(116, 50 + d, 195, 47 + d, colour::brown);  // the nut
}

void drawHeadstock(NeckPen& pen) {
  for (int i = 0; i < 6; ++i) pen.line(110 + i, 50, 93 + i, 35, colour::brown);
  for (int i = 0; i < 4; ++i) pen.line(93 + i, 35, 83 + i, 0, colour::brown);
  pen.line(195, 50, 205, 30, colour::brown);
  pen.line(196, 50, 206, 30, colour::brown);
  pen.line(205, 30, 195, 0, colour::brown);
  pen.line(206, 30, 196, 0, colour::brown);
  for (int p : {0, 50}) {
    pen.line(110 + p, 15, 105 + p, 0, colour::brown);
    pen.line(109 + p, 15, 104 + p, 0, colour::brown);
    pen.line(135 + p, 15, 130 + p, 0, colour::brown);
    pen.line(134 + p, 15, 129 + p, 0, colour::brown);
    pen.line(133 + p, 15, 128 + p, 0, colour::brown);
    pen.line(125 + p, 25, 110 + p, 15, colour::brown);
    pen.line(125 + p, 25, 135 + p, 15, colour::brown);
  }
}

// Where each string meets its tuning peg at the top edge: three a side, and a seventh on the bass
// side beyond the others.
constexpr int kPegX[] = {108, 118, 128, 153, 163, 173};
constexpr int kSevenPegX[] = {98, 108, 118, 128, 153, 163, 173};

void drawStrings(NeckPen& pen, const Instrument& instrument) {
  const int count = instrument.stringCount;
  // The pen mirrors a left-handed neck, so the strings are placed as on a right-handed one here.
  const auto x = [count](int s) { return stringX(s, count, false); };
  for (int s = 1; s <= count; ++s) pen.line(x(s), 50, x(s), 480, colour::cyan);
  // Above the nut the strings fan in towards their tuning pegs.
  const int* pegX = count == 7 ? kSevenPegX : kPegX;
  for (int s = 1; s <= count; ++s) pen.line(x(s), 50, pegX[s - 1], 0, colour::cyan);
}

void drawNeckEdge(NeckPen& pen) {
  pen.line(116, 50, 116, 480, colour::brown);
  pen.line(110, 50, 110, 428, colour::brown);
  pen.line(112, 50, 112, 429, colour::brown);
  pen.line(114, 50, 114, 430, colour::brown);
  for (int fret : {5, 7, 9}) pen.circle(112, fretY[fret], 2, colour::white);
}

// A bar across the neck at the capo fret's marking row, so that a note marked at that fret sits on it.
void drawCapoBar(NeckPen& pen, int capo) {
  const int y = fretY[capo];
  pen.line(227, y + 5, 195, y + 4, colour::darkGrey);
  pen.line(227, y - 15, 195, y - 13, colour::darkGrey);
  pen.line(88, y + 11, 108, y + 8, colour::darkGrey);
  pen.line(88, y - 11, 108, y - 10, colour::darkGrey);
  for (int x = 225; x <= 227; ++x) pen.line(x, y + 5, x, y - 15, colour::brown);
  for (int d = 5; d >= -5; --d) pen.line(90, y - d, 227, y - d - 5, colour::lightGrey);
  pen.line(90, y - 6, 225, y - 11, colour::brown);
  pen.line(90, y + 6, 225, y + 1, colour::brown);
  for (int x = 90; x >= 88; --x) pen.line(x, y + 11, x, y - 11, colour::brown);
}

}  // namespace

void drawNeck(Program& program) {
  program.markerX = -1;
  program.markerY = -1;
  const Instrument instrument = instrumentOf(program);
  NeckPen pen(program.screen, instrument.leftHanded);
  drawBodyEdge(pen);
  drawFretWires(pen);
  drawHeadstock(pen);
  drawStrings(pen, instrument);
  drawNeckEdge(pen);
  const int capo = kCapoRange.clamp(program.settings.capo);
  if (capo != 0) drawCapoBar(pen, capo);
}

void resolvePosition(Program& program) {
  // Past fret 8 a moved note would land beyond the twelfth fret, off the marked part of the neck.
  const int capo = kCapoRange.clamp(program.settings.capo);
  const NeckPosition at = resolve({program.noteString, program.noteFret}, instrumentOf(program), capo);
  program.noteString = at.string;
  program.noteFret = at.fret;
  if (at.fret < capo) {
    const std::string position = formatNumber(at.string) + formatNumber(at.fret);
    fatalStop(program, {position, "error: invalid fret"});
  }
}

}  // namespace fw
