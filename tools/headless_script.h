#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace fw {

// One line of a headless script.
struct ScriptCommand {
  enum class Kind { keys, wait, text, pixel, shot, state };
  Kind kind = Kind::keys;
  int line = 0;
  std::vector<std::string> keys;  // for keys (also from "type")
  double seconds = 0;             // for wait
  int x = 0, y = 0;               // for pixel
  std::string file;               // for shot
};

struct ScriptParse {
  std::vector<ScriptCommand> commands;
  std::string error;  // "line N: ..." when the script cannot be read
};

ScriptParse parseScript(std::istream& input);

// The key text a key name or single printable character stands for; "" if it is neither.
std::string keyFromName(const std::string& name);

struct HeadlessRunOptions {
  std::string timeOfDay = "12:00:00";
  std::string shotDirectory;  // where relative shot file names are written; "" for the current one
};

// Runs the program on the headless host with the commands and writes every output line to out.
void runHeadlessScript(const std::vector<ScriptCommand>& commands, const HeadlessRunOptions& options,
                       std::ostream& out);

}  // namespace fw
