#pragma once

// Runs the fretwise-headless binary itself, as a user of the driver would, in a fixture folder of
// its own.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <string>

#include "fixture_files.h"

namespace fw {

struct DriverResult {
  int status = -1;
  std::string output;  // standard output and standard error together
};

// Runs the driver with the arguments and the script on standard input. With `fromMainMenu` the
// script starts after the passage past start-up, and program time counts from the main menu.
inline DriverResult runDriver(const FixtureFolder& folder, const std::string& arguments,
                              const std::string& script, bool fromMainMenu = true) {
  const std::filesystem::path scriptFile = folder / "script.txt";
  std::ofstream(scriptFile) << (fromMainMenu ? std::string(kPastStartUpScript) : "") << script;
  const std::string command = std::string(FRETWISE_HEADLESS_BINARY) + " --dir " + folder.path().string() +
                              " " + arguments + " < " + scriptFile.string() + " 2>&1";
  DriverResult result;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return result;
  std::array<char, 4096> buffer{};
  while (std::fgets(buffer.data(), buffer.size(), pipe) != nullptr) result.output += buffer.data();
  const int status = pclose(pipe);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

}  // namespace fw
