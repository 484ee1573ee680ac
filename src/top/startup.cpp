#include "top/startup.h"

#include <string>

#include "options/setup_file.h"
#include "options/song_file.h"
#include "screen/pendulum.h"
#include "shell/program.h"
#include "top/main_menu.h"

namespace fw {

namespace {

// The random sequence is never seeded; only the hour of the start shifts it.
void warmUpRandom(Program& program) {
  const std::string time = program.host.timeOfDay();
  const int hour = std::stoi(time.substr(0, time.find(':')));
  for (int i = 0; i < hour; ++i) program.random.next();
}

}  // namespace

void runProgram(Program& program) {
  warmUpRandom(program);
  program.screen.clear();
  program.clock = Clock{};
  program.ioErrorFlag = 0;
  program.songFileLoaded = 0;
  program.modeKey.clear();
  program.setupFileName = "fretw.sup";
  readSetupFile(program, program.setupFileName);
  program.songFileName = "fretw.sng";
  readSongFile(program, program.songFileName);
  // The title runs while modeKey is still empty; it ends by holding the clock, and the menus show
  // no time.
  runPendulum(program);
  mainMenu(program);
}

}  // namespace fw
