#include "music/player_frame.h"

#include "screen/practice_screen.h"
#include "shell/clock.h"
#include "shell/program.h"

namespace fw {

std::string tempoCommand(int speed) {
  return "t " + std::to_string(speed);
}

void showPracticeScreen(Program& program) {
  program.screen.clear();
  drawPracticeScreen(program);
}

void leavePlayer(Program& program) {
  holdClock(program);
  program.screen.clear();
}

}  // namespace fw
