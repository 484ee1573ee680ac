/*
 * Renders the program's settings and shared state as pairs of name and value without changing
 * them, texts escaped by one helper and numbers formatted by the other.
 */
#include "shell/state_report.h"

#include <cstdio>

#include "shell/program.h"

namespace fw {

namespace {

std::string visible(const std::string& text) {
  std::string out;
  for (char c : text) {
    // Where char is signed, a byte above 127 would be negative, count as below 32 and be escaped;
    // as unsigned it passes unchanged.
    const auto code = static_cast<unsigned char>(c);
    // The backslash is escaped as well, as \x5c, so a text that itself holds the characters \x0a
    // cannot be mistaken for a line feed.
    if (code < 32 || code == 127 || c == '\\') {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", code);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out;
}

std::string number(double value) {
  char text[32];
  // Seven significant digits without trailing zeros: 150 gives "150" and 0.5 gives "0.5"; from
  // 10000000 on the exponent form sets in.
  std::snprintf(text, sizeof text, "%.7g", value);
  return text;
}

}  // namespace

std::vector<std::pair<std::string, std::string>> describeState(const Program& program) {
  const Settings& s = program.settings;
  return {
      {"speed", number(s.speed)},
      {"octaves", number(s.octaves)},
      {"direction", number(s.direction)},
      {"directionLabel", visible(s.directionLabel)},
      {"keyshift", number(s.keyshift)},
      {"capo", number(s.capo)},
      {"mute", visible(s.mute)},
      {"songNumber", number(s.songNumber)},
      {"style", visible(s.style)},
      {"metronomeNote", visible(program.metronomeNote)},
      {"noteLength", number(program.noteLength)},
      {"modeKey", visible(program.modeKey)},
      {"lastKey", visible(program.lastKey)},
      {"editText", visible(program.editText)},
      {"editBoxX", number(program.editBoxX)},
      {"editBoxY", number(program.editBoxY)},
      {"ioErrorFlag", number(program.ioErrorFlag)},
      {"songFileLoaded", number(program.songFileLoaded)},
      {"setupFileName", visible(program.setupFileName)},
      {"songFileName", visible(program.songFileName)},
      {"clockInMetronome", number(program.clockInMetronome)},
      {"markerX", number(program.markerX)},
      {"markerY", number(program.markerY)},
  };
}

}  // namespace fw
