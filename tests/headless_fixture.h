#pragma once

#include <string>

#include "platform/headless_host.h"
#include "platform/program_end.h"
#include "platform/screen_text.h"
#include "shell/program.h"
#include "shell/startup.h"

namespace fw {

// A fresh program on a fresh headless host. Build the script on `host` (pressKeys, then, advance),
// then run(): start-up, menus and all, until the script runs out or the program ends.
//
// To call routines directly instead (drawNeck(program), showNote(program, 9)), first give the script
// room, e.g. host.advance(3600): the run ends at the first wait after the script's last step.
struct HeadlessRun {
  explicit HeadlessRun(const std::string& timeOfDay = "12:00:00") : host(timeOfDay), program(host) {}

  ProgramEnd run() {
    try {
      runProgram(program);
    } catch (const ProgramEnd& end) {
      return end;
    }
    return {};
  }

  // Text row 1..30 of the screen, 80 cells.
  std::string row(int r) const { return screenRow(program.screen, r); }
  // `length` cells of row r from column c (1-based), ASCII screens only.
  std::string text(int r, int c, int length) const { return row(r).substr(c - 1, length); }

  HeadlessHost host;
  Program program;
};

}  // namespace fw
