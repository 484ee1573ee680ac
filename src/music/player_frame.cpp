#include "music/player_frame.h"

#include "screen/practice_screen.h"
#include "shell/clock.h"
#include "shell/program.h"
#include "shell/setting_ranges.h"

namespace fw {

std::string tempoCommand(int speed) {
  // The speaker takes no tempo outside the speeds the menus offer.
  return "t " + std::to_string(kSpeedRange.clamp(speed));
}

void showPracticeScreen(Program& program) {
  program.screen.clear();
  drawPracticeScreen(program);
}

void leavePlayer(Program& program) {
  holdClock(program);
  program.passSpeed = 0;
  program.screen.clear();
}

}  // namespace fw
