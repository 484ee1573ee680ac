#pragma once

#include <string>
#include <string_view>

namespace fw {

struct Program;

// The tuning aid: sounds one open string of the instrument over and over, a quarter note on and a quarter
// rest off, shown on the staff and the fretboard, until another string, "s" (silence) or "e" (back to the
// caller). It sends no tempo: the notes go at the tempo last sent, 120 before any. The main menu
// takes the capo off around it.
void tuner(Program& program);
// The practice screen's frames and staff with the tuner's key help.
void drawTunerScreen(Program& program);

// What the tuner does next, from the key read between two cycles (or "" when none) and the current
// selection tunerKey: a string key "1" up to the instrument's number of strings ("6" on a guitar
// of six), "s" or "e" is taken, anything else keeps tunerKey.
std::string tunerChoice(std::string_view key, std::string_view tunerKey, int stringCount = 6);

}  // namespace fw
