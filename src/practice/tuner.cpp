#include "practice/tuner.h"

#include <string>

#include "music/note_output.h"
#include "music/note_table.h"
#include "screen/neck.h"
#include "screen/practice_screen.h"
#include "shell/instruments.h"
#include "shell/keyboard_input.h"
#include "shell/program.h"
#include "shell/waits.h"

namespace fw {

namespace {

constexpr double kTunerNoteLength = 4;  // sixteenths: a quarter note on, a quarter rest off
constexpr std::string_view kSilence = "s";
constexpr std::string_view kExit = "e";

// The string a key sounds: "1" the lowest, up to the instrument's number of strings; 0 for none.
int stringOfKey(std::string_view key, int stringCount) {
  if (key.size() != 1 || key[0] < '1' || key[0] > '0' + stringCount) return 0;
  return key[0] - '0';
}

}  // namespace

std::string tunerChoice(std::string_view key, std::string_view tunerKey, int stringCount) {
  if (stringOfKey(key, stringCount) != 0 || key == kSilence || key == kExit) return std::string(key);
  return std::string(tunerKey);
}

void drawTunerScreen(Program& program) {
  Screen& screen = program.screen;
  screen.clear();
  drawNeck(program);
  drawPracticeFrames(program);
  drawStaff(program);
  // A line a string, the lowest first: its key and the name of its open note.
  const Instrument instrument = instrumentOf(program.settings);
  for (int s = 1; s <= instrument.stringCount; ++s) {
    screen.printAt(
        2 + s, 62,
        "   " + std::to_string(s) + "  -->  " + std::string(noteEntry(instrument.openNote(s)).name));
  }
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
    const Instrument instrument = instrumentOf(program.settings);
    const std::string k = tunerChoice(program.lastKey, tunerKey, instrument.stringCount);
    if (k == kExit) return;
    if (const int string = stringOfKey(k, instrument.stringCount)) {
      showNote(program, instrument.openNote(string));
      clearAndRest(program);
    }
    tunerKey = k;
  }
}

}  // namespace fw
