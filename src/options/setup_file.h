#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace fw {

struct Program;
struct Settings;

// The setup file keeps the nine practice settings, one a line in their fixed order, each line
// ended by CR LF: numbers as plain decimal text, texts between double quotes. After them come the
// extra settings that differ from their defaults, a name and a value a line (setup_extras.h).

// The file's whole text for these settings; the start-up defaults give 46 bytes. The lines kept
// from the file it replaces follow the settings' own, each ended by CR LF, as many as leave the
// file no longer than a setup file is read.
std::string setupFileText(const Settings& settings, std::span<const std::string> keptLines = {});

// The lines of a setup file's bytes that no setting of this program reads (a later program's
// settings, a user's notes), each as it stands without its line end, in their order: what a write
// over the file keeps. None when its nine settings are not all there and valid, as the file may
// then be none of ours.
std::vector<std::string> unknownSetupLines(std::string_view bytes);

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
// The options menu's "w": asks for a file name, then writes the settings to it, with the lines of
// the old file that no setting reads. A file that cannot be created, or a write that fails, is
// reported with the reason and leaves any old file as it was.
void writeOptions(Program& program);
// The options menu's "r": asks for a file name, then reads it.
void readOptions(Program& program);

}  // namespace fw
