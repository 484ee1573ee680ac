#include "music/speed_trainer.h"

#include <algorithm>

#include "screen/practice_screen.h"
#include "shell/practice_settings.h"
#include "shell/program.h"
#include "shell/setting_ranges.h"

namespace fw {

int trainerSpeed(const SpeedTrainer& trainer, int pass) {
  const int start = kSpeedRange.clamp(trainer.startSpeed);
  const int target = kSpeedRange.clamp(trainer.targetSpeed);
  const int step = kTrainerStepRange.clamp(trainer.step);
  // Taken wide: a trainer left running for hours counts many passes.
  const long long moved = static_cast<long long>(std::max(0, pass)) * step;
  if (target >= start) return static_cast<int>(std::min<long long>(start + moved, target));
  return static_cast<int>(std::max<long long>(start - moved, target));
}

void prepareFirstPass(Program& program) {
  program.passSpeed = program.settings.trainer.on ? trainerSpeed(program.settings.trainer, 0) : 0;
}

int startPass(Program& program, int pass) {
  if (!program.settings.trainer.on) {
    // Turned off in the options during play: the screen shows the setting again.
    if (program.passSpeed != 0) {
      program.passSpeed = 0;
      printPlaySpeed(program);
    }
    return program.settings.speed;
  }
  const int speed = trainerSpeed(program.settings.trainer, pass);
  if (speed != program.passSpeed) {
    program.passSpeed = speed;
    printPlaySpeed(program);
  }
  return speed;
}

}  // namespace fw
