#include "practice/tuner.h"

#include <array>

#include "music/note_output.h"
#include "screen/neck.h"
#include "screen/practice_screen.h"
#include "shell/keyboard_input.h"
#include "shell/program.h"
#include "shell/waits.h"

namespace fw {

namespace {

struct OpenString {
  std::string_view key;
  int note;  // the open string's note number
};

constexpr std::array<OpenString, 6> kOpenStrings{
    {{"1", 1}, {"2", 6}, {"3", 11}, {"4", 16}, {"5", 20}, {"6", 25}}};

constexpr double kTunerNoteLength = 4;  // sixteenths: a quarter note on, a quarter rest off
constexpr std::string_view kSilence = "s";
constexpr std::string_view kExit = "e";

const OpenString* openString(std::string_view key) {
  for (const OpenString& string : kOpenStrings) {
    if (string.key == key) return &string;
  }
  return nullptr;
}

}  // namespace

std::string tunerChoice(std::string_view key, std::string_view tunerKey) {
  if (openString(key) != nullptr || key == kSilence || key == kExit) return std::string(key);
  return std::string(tunerKey);
}

void drawTunerScreen(Program& program) {
  Screen& screen = program.screen;
  screen.clear();
  drawNeck(program);
  drawPracticeFrames(program);
  drawStaff(program);
  screen.printAt(3, 62, "   1  -->  E");
  screen.printAt(4, 62, "   2  -->  A");
  screen.printAt(5, 62, "   3  -->  D");
  screen.printAt(6, 62, "   4  -->  G");
  screen.printAt(7, 62, "   5  -->  B");
  screen.printAt(8, 62, "   6  -->  E");
  screen.printAt(4, 40, "  s  -->   Stop");
  screen.printAt(5, 40, "  e  -->   Exit");
  screen.printAt(9, 40, "Note:");
}

void tuner(Program& program) {
  drawTunerScreen(program);
  program.noteLength = kTunerNoteLength;
  std::string tunerKey(kSilence);
  for (;;) {
    // A key is read only between two cycles, one a cycle, in the order typed. In silence nothing
    // is due until a key comes, so the loop waits for one rather than polling on and on.
    if (tunerKey == kSilence) {
      waitKey(program);
    } else {
      program.lastKey = pollKeyboard(program);
    }
    const std::string k = tunerChoice(program.lastKey, tunerKey);
    if (k == kExit) return;
    if (const OpenString* string = openString(k)) {
      showNote(program, string->note);
      clearAndRest(program);
    }
    tunerKey = k;
  }
}

}  // namespace fw
