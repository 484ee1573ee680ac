#pragma once

#include <filesystem>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "input_sound_file.h"

namespace fw {

// One line of a headless script.
struct ScriptCommand {
  enum class Kind { keys, wait, zero, text, pixel, shot, state, hear };
  Kind kind = Kind::keys;
  int line = 0;
  std::vector<std::string> keys;  // for keys (also from "type")
  double seconds = 0;             // for wait
  int x = 0, y = 0;               // for pixel
  std::string file;               // for shot and hear
  // For hear, read when the script is; one file heard on several lines is one copy.
  std::shared_ptr<const std::vector<float>> samples;
};

struct ScriptParse {
  std::vector<ScriptCommand> commands;
  std::string error;  // "line N: ..." when the script cannot be read
};

ScriptParse parseScript(std::istream& input);

class HeadlessHost;
struct Program;

struct HeadlessRunOptions {
  std::string timeOfDay = "12:00:00";
  std::string shotDirectory;     // where relative shot file names are written; "" for the current one
  std::filesystem::path folder;  // the program's folder for its files; "" for the current directory
  // With a value, the input hears the program's own sound back that long after it is placed, and
  // what is fed that long late too (HeadlessHost::loopBack).
  std::optional<double> latencySeconds;
};

// Adds the commands to the host's script; the looks (text, pixel, shot, state) write to out.
void scriptCommands(HeadlessHost& host, const Program& program, const std::vector<ScriptCommand>& commands,
                    const HeadlessRunOptions& options, std::ostream& out);

// Runs the program on the headless host with the commands and writes every output line to out.
// Returns the exit status: 0 when the program ended as a run ends (quit, a stop, the script's end),
// 4 after an unexpected failure, which is reported in one line on err.
int runHeadlessScript(const std::vector<ScriptCommand>& commands, const HeadlessRunOptions& options,
                      std::ostream& out, std::ostream& err);

}  // namespace fw
