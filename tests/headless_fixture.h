#pragma once

#include <cstdio>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "fixture_files.h"
#include "headless_host.h"
#include "headless_script.h"
#include "platform/program_end.h"
#include "platform/screen_text.h"
#include "shell/program.h"
#include "top/startup.h"

namespace fw {

// A fresh program on a fresh headless host, in a folder of its own filled with the standard
// fixture files. Build the script on `host` (pressKeys, then, advance), then run(): start-up, menus
// and all, until the script runs out or the program ends. Tests that start from the main menu call
// startAtMainMenu() before anything else.
//
// To call routines directly instead (drawNeck(program), showNote(program, 9)), first give the script
// room, e.g. host.advance(3600): the run ends at the first wait after the script's last step.
struct HeadlessRun {
  explicit HeadlessRun(const std::string& timeOfDay = "12:00:00",
                       std::span<const FixtureFile> files = kStandardFixtures)
      : folder(files), host(timeOfDay), program(host) {
    program.fileFolder = folder.path();
  }

  // The first steps of the script: past everything start-up shows, to the main menu, with program
  // time counted from there.
  void startAtMainMenu() { script(kPastStartUpScript); }

  // Adds the commands of a headless-driver script (key, type, wait, zero, ...) to the host's script;
  // what its looks print goes to `output`.
  void script(std::string_view text) {
    std::istringstream lines{std::string(text)};
    const ScriptParse parsed = parseScript(lines);
    if (!parsed.error.empty()) throw std::invalid_argument("test script, " + parsed.error);
    scriptCommands(host, program, parsed.commands, {}, output);
  }

  ProgramEnd run() {
    try {
      runProgram(program);
    } catch (const ProgramEnd& end) {
      return end;
    }
    return {};
  }

  // Every string sent to the speaker, as "1.200 mlo1 f4", with the time it started; only those
  // `keep` takes when it is given.
  std::vector<std::string> heard(const std::function<bool(std::string_view)>& keep = nullptr) const {
    std::vector<std::string> lines;
    for (const auto& sound : host.sounds()) {
      if (keep && !keep(sound.macro)) continue;
      char time[32];
      std::snprintf(time, sizeof time, "%.3f ", sound.startSeconds);
      lines.push_back(time + sound.macro);
    }
    return lines;
  }

  // Text row 1..30 of the screen, 80 cells.
  std::string row(int r) const { return screenRow(program.screen, r); }
  // `length` cells of row r from column c (1-based), ASCII screens only.
  std::string text(int r, int c, int length) const { return row(r).substr(c - 1, length); }

  FixtureFolder folder;
  HeadlessHost host;
  Program program;
  std::ostringstream output;
};

}  // namespace fw
