/*
 * Turns the four ear training settings into setup file fields and back, and tells whether each
 * still has its default. The interval, chord and direction readers assign only once the whole text
 * is understood, so a refused field leaves the earlier choice standing.
 */
#include "options/ear_setup_lines.h"

#include <optional>

#include "options/setup_extras.h"
#include "platform/field_reader.h"
#include "shell/program.h"

namespace fw::ear_lines {

namespace {

constexpr SettingRange kKeyRange{0, 11};

}  // namespace

bool readIntervals(FieldReader& fields, Settings& settings) {
  const std::optional<std::string> text = fields.readText();
  if (!text) return false;
  // The whole selection is held in one int, and writeIntervals has to use the same symbol table
  // for its text to read back as the same choices.
  const std::optional<int> bits = choicesOfText(*text, kIntervalSymbols);
  if (!bits) return false;
  settings.ear.intervals = *bits;
  return true;
}

std::string writeIntervals(const Settings& settings) {
  return extra::quoted(choicesText(settings.ear.intervals, kIntervalSymbols));
}

bool intervalsAreDefault(const Settings& settings) {
  // Compared with a freshly made EarSettings, so a changed default there needs no second edit
  // here.
  return settings.ear.intervals == EarSettings{}.intervals;
}

bool readChords(FieldReader& fields, Settings& settings) {
  const std::optional<std::string> text = fields.readText();
  if (!text) return false;
  const std::optional<int> bits = choicesOfText(*text, kEarChordSymbols);
  if (!bits) return false;
  settings.ear.chords = *bits;
  return true;
}

std::string writeChords(const Settings& settings) {
  return extra::quoted(choicesText(settings.ear.chords, kEarChordSymbols));
}

bool chordsAreDefault(const Settings& settings) {
  return settings.ear.chords == EarSettings{}.chords;
}

bool readDirection(FieldReader& fields, Settings& settings) {
  const std::optional<std::string> text = fields.readText();
  if (!text) return false;
  for (int i = 0; i < kEarDirections; ++i) {
    // The name must match exactly, and its position becomes the enum value, so the name table has
    // to keep the order of EarDirection.
    if (kEarDirectionNames[static_cast<std::size_t>(i)] == *text) {
      settings.ear.direction = static_cast<EarDirection>(i);
      return true;
    }
  }
  return false;
}

std::string writeDirection(const Settings& settings) {
  // The reverse of the cast in readDirection: the value is used as an index unchecked, so it must
  // lie below kEarDirections.
  return extra::quoted(kEarDirectionNames[static_cast<std::size_t>(settings.ear.direction)]);
}

bool directionIsDefault(const Settings& settings) {
  return settings.ear.direction == EarSettings{}.direction;
}

bool readKey(FieldReader& fields, Settings& settings) {
  return extra::readWholeNumber(fields, settings.ear.key, kKeyRange);
}

std::string writeKey(const Settings& settings) {
  // Written bare, without the quotes of the other three, since readKey takes a number and not a
  // text.
  return std::to_string(settings.ear.key);
}

bool keyIsDefault(const Settings& settings) {
  return settings.ear.key == EarSettings{}.key;
}

}  // namespace fw::ear_lines
