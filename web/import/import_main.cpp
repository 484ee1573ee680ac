// fretwise-import for the page: the same command, run on the files the page puts into this
// module's own file system, loaded only when a MIDI file is dropped on the page.

#include <emscripten.h>

#include <sstream>
#include <string>
#include <vector>

#include "import_command.h"

namespace {

std::string report;

}  // namespace

// Runs the command with its arguments, one a line; what it said is then in fw_import_report().
extern "C" EMSCRIPTEN_KEEPALIVE int fw_import(const char* argumentLines) {
  std::vector<std::string> arguments;
  std::istringstream lines(argumentLines);
  for (std::string line; std::getline(lines, line);) arguments.push_back(line);
  std::ostringstream out;
  std::ostringstream err;
  const int status = fw::import::runImport(arguments, out, err);
  report = out.str() + err.str();
  return status;
}

extern "C" EMSCRIPTEN_KEEPALIVE const char* fw_import_report() {
  return report.c_str();
}

int main() {
  return 0;
}
