#include "screen/title_picture.h"

#include <array>
#include <string>

#include "platform/palette.h"
#include "shell/program.h"
#include "shell/waits.h"

namespace fw {

namespace {

constexpr double kFrameSeconds = 0.005;
constexpr double kTunnelShownSeconds = 1;
constexpr double kClearingFrameSeconds = 0.06;
constexpr double kClearedShownSeconds = 0.7;
constexpr double kStringSeconds = 0.5;

// Frame k of the tunnel: (320 - 8k, 240 - 6k)-(320 + 8k, 240 + 6k), as long as it stays inside the
// area given by its half width and height.
void drawFrames(Program& program, int halfWidth, int halfHeight, int colour, bool animated, double seconds) {
  for (int k = 0; 8 * k < halfWidth && 6 * k < halfHeight; ++k) {
    program.screen.box(320 - 8 * k, 240 - 6 * k, 320 + 8 * k, 240 + 6 * k, colour);
    if (animated) delaySeconds(program, seconds);
  }
}

struct GuitarString {
  int saddleY;
  int endY;
  int colour;
};

// The three wound strings dark, the three plain ones light.
constexpr std::array<GuitarString, 6> kStrings{{{230, 145, colour::darkGrey},
                                                {234, 180, colour::darkGrey},
                                                {238, 220, colour::darkGrey},
                                                {242, 260, colour::lightGrey},
                                                {246, 300, colour::lightGrey},
                                                {250, 335, colour::lightGrey}}};

struct TitleCharacter {
  int column;
  char code;
};

// One blank column between the characters, centred on column 40; code 14 is the note sign.
constexpr std::array<TitleCharacter, 9> kTitleLine{
    {{32, 'F'}, {34, 'r'}, {36, 'e'}, {38, 't'}, {40, 'w'}, {42, 'i'}, {44, 's'}, {46, 'e'}, {48, '\x0e'}}};
constexpr int kTitleRow = 22;

// By this column of the bob's centre its left edge has moved past the character's cell (pixel
// columns 8c - 8 to 8c - 1), so printing the character cannot cut into the bob.
constexpr double uncoveredFrom(int column) {
  return 8.0 * column + 11;
}

}  // namespace

void drawTunnel(Program& program, bool animated) {
  drawFrames(program, 320, 240, colour::red, animated, kFrameSeconds);
  if (animated) delaySeconds(program, kTunnelShownSeconds);
  drawFrames(program, 160, 120, colour::black, animated, kClearingFrameSeconds);
  if (animated) delaySeconds(program, kClearedShownSeconds);
  program.screen.paint(0, 0, colour::red);
}

void drawGuitar(Program& program) {
  Screen& screen = program.screen;
  // The dark outline of body and neck, then each part filled inside its own outline.
  screen.circle(240, 240, 61, colour::darkGrey);
  screen.circle(310, 240, 46, colour::darkGrey);
  screen.box(340, 228, 480, 252, colour::darkGrey);
  screen.circle(310, 240, 45, colour::brown);
  screen.paint(320, 240, colour::brown);
  screen.circle(240, 240, 60, colour::brown);
  screen.paint(240, 240, colour::brown);
  // The sound hole with a grey ring.
  screen.circle(300, 240, 20, colour::darkGrey);
  screen.paint(300, 240, colour::darkGrey);
  screen.circle(300, 240, 15, colour::black);
  screen.paint(300, 240, colour::black);
  screen.box(340, 229, 480, 251, colour::brown);
  screen.paint(440, 240, colour::brown);
  for (int x = 355; x <= 475; x += 15) screen.line(x, 229, x, 251, colour::darkGrey);
  // The bridge, and the saddle on it.
  screen.box(215, 215, 225, 265, colour::black);
  screen.paint(220, 235, colour::black);
  screen.box(219, 220, 221, 260, colour::lightGrey);
  screen.paint(220, 235, colour::lightGrey);
}

bool drawStrings(Program& program, bool animated) {
  if (animated) delaySeconds(program, kStringSeconds);
  for (const GuitarString& string : kStrings) {
    program.screen.line(220, string.saddleY, 480, string.endY, string.colour);
    if (!animated) continue;
    delaySeconds(program, kStringSeconds);
    std::string key = pollKeyboard(program);
    if (!key.empty()) {
      program.lastKey = std::move(key);
      return false;
    }
  }
  return true;
}

int titleCharactersUncovered(double bobX) {
  int uncovered = 0;
  for (const TitleCharacter& character : kTitleLine) {
    if (bobX > uncoveredFrom(character.column)) ++uncovered;
  }
  return uncovered;
}

void printTitleLine(Program& program, double bobX) {
  const int uncovered = titleCharactersUncovered(bobX);
  for (int i = 0; i < uncovered; ++i) {
    program.screen.printAt(kTitleRow, kTitleLine[i].column, std::string(1, kTitleLine[i].code));
  }
}

}  // namespace fw
