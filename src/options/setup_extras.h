#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "shell/program.h"
#include "shell/setting_ranges.h"

namespace fw {

class FieldReader;

// The settings the setup file keeps after its nine lines. Each is one line, a quoted name and its
// value ("Tuning","Drop D" or "Count-in",4), written only when the setting differs from its start-up
// default, so a file of defaults stays the nine lines it has always been; a reader that knows only
// the nine reads such a file as before, as it takes nothing after the ninth field.
struct ExtraSetting {
  std::string_view name;
  // Reads the value field into the setting; false when the field is missing or holds a value the
  // setting may not take, which leaves the setting as it was.
  bool (*read)(FieldReader& fields, Settings& settings);
  // The value as the file holds it: decimal text, or a text between double quotes.
  std::string (*write)(const Settings& settings);
  // Whether the setting holds its start-up value, the one a fresh Settings has.
  bool (*isDefault)(const Settings& settings);
};

namespace extra {

bool readWholeNumber(FieldReader& fields, int& setting, SettingRange range);
bool readText(FieldReader& fields, std::string& setting, bool (*allowed)(std::string_view));
std::string quoted(std::string_view text);

}  // namespace extra

// A whole-number setting of the given range.
template <int Settings::*member, SettingRange range>
constexpr ExtraSetting wholeNumberSetting(std::string_view name) {
  return {name,
          [](FieldReader& fields, Settings& s) { return extra::readWholeNumber(fields, s.*member, range); },
          [](const Settings& s) { return std::to_string(s.*member); },
          [](const Settings& s) { return s.*member == Settings{}.*member; }};
}

// A text setting that takes what `allowed` takes. A text never holds a double quote: it would not
// read back.
template <std::string Settings::*member, bool (*allowed)(std::string_view)>
constexpr ExtraSetting textSetting(std::string_view name) {
  return {name, [](FieldReader& fields, Settings& s) { return extra::readText(fields, s.*member, allowed); },
          [](const Settings& s) { return extra::quoted(s.*member); },
          [](const Settings& s) { return s.*member == Settings{}.*member; }};
}

// The extra settings, in the order they are written.
std::span<const ExtraSetting> extraSettings();

// The lines of the extra settings that differ from their defaults, each ended by CR LF.
std::string extraSettingLines(const Settings& settings);

// Reads the lines after the nine settings, name and value pairs, until the bytes end. A setting the
// file does not name takes its default, as the file was written without it for that; a line whose
// name no row knows is passed over to its line end, whatever it holds, and put in `unknownLines`
// (when given) as it stands, without its line end, for a write to keep; a known setting's value
// that is missing from its line or one it may not take leaves the setting as it was before the
// reading, and gives false. Lines of blanks are nothing.
bool readExtraSettings(std::string_view lines, Settings& settings,
                       std::vector<std::string>* unknownLines = nullptr);

}  // namespace fw
