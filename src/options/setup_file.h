#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace fw {

struct Program;
struct Settings;

// The setup file keeps the nine practice settings, one a line in their fixed order, each line
// ended by CR LF: numbers as plain decimal text, texts between double quotes. After them come the
// extra settings that differ from their defaults, a name and a value a line (setup_extras.h).

// The file's whole text for these settings; the start-up defaults give 46 bytes.
std::string setupFileText(const Settings& settings);

// The longest setup file read. Nine fields of at most 255 characters make a little over 2 KB; the
// rest is room for the extra settings and whatever a user keeps after them. A file longer
// than this is none of ours and is not read at all: it is refused as one that cannot be opened.
constexpr std::size_t kLongestSetupFile = std::size_t{1} << 20;

// What reading the fields of a setup file found.
struct SetupFileRead {
  bool complete = true;  // all nine fields were there
  bool valid = true;     // every value read was one the setting may take
};

// Reads the nine fields of the file's bytes into the settings, then the extra settings' pairs. A
// field that is missing, or whose value the setting may not take, leaves its setting as it was;
// reading goes on with the next field.
SetupFileRead readSetupFields(std::string_view bytes, Settings& settings);

// Reads the named setup file into the settings, with the message for a file that cannot be opened
// or is corrupt (missing fields, values out of range) and its "hit any key" wait.
void readSetupFile(Program& program, const std::string& name);
// The options menu's "w": asks for a file name, then writes the settings to it. A file that cannot
// be created, or a write that fails, is reported and leaves any old file as it was.
void writeOptions(Program& program);
// The options menu's "r": asks for a file name, then reads it.
void readOptions(Program& program);

}  // namespace fw
