/*
 * Turns an animation angle into the pendulum's position and its moment within the beat. Nothing is
 * stored here: the caller hands each step's theta back, and the next step compares signs with it
 * to notice an end of the swing.
 */
#include "screen/pendulum_motion.h"

#include <cmath>
#include <numbers>

namespace fw {

namespace {

// This is 160 - 11 - 1 = 148, so theta 0 puts the bob at 320 - 148 = 172, which has to match
// leftEndX.
constexpr double kSwingHalfWidth = 160 - pendulum::bobRadius - 1;  // from the pivot column to an end

}  // namespace

double pendulumTheta(double pendulumAngle) {
  return pendulumAngle * 3.14 / 1800;
}

double pendulumAngleStep(bool metronome, int speed) {
  return metronome ? speed / 2.3 : pendulum::titleAngleStep;
}

// Needs a positive step, or the loop never ends; the title's 30 gives 120 steps, 0 to 3570.
int stepsPerCycle(double angleStep) {
  // Counted the way the swing counts its steps, so the two always agree.
  int steps = 0;
  while (steps * angleStep <= pendulum::lastAngle) ++steps;
  return steps;
}

PendulumStep pendulumStep(double pendulumAngle, double previousTheta) {
  PendulumStep step;
  step.theta = pendulumTheta(pendulumAngle);
  step.bobX = pendulum::pivotX - kSwingHalfWidth * std::cos(step.theta);
  step.shrink = 2 * std::fabs(step.bobX - pendulum::pivotX) / 160;
  step.tick = std::sin(previousTheta) * std::sin(step.theta) <= 0 && pendulumAngle != 0;
  return step;
}

int rodFootX(double bobX) {
  const double rise = pendulum::rodFootRow - pendulum::pivotY;
  const double fall = pendulum::bobRow - pendulum::pivotY;
  return static_cast<int>(std::lround((bobX - pendulum::pivotX) * rise / fall + pendulum::pivotX));
}

double beatSeconds(int speed) {
  return 60.0 / speed;
}

double stepTimeInCycle(double pendulumAngle, double angleStep, double cycleSeconds) {
  const double phase = (pendulumTheta(pendulumAngle) - pendulumTheta(angleStep) / 2) / (2 * std::numbers::pi);
  return phase * cycleSeconds;
}

}  // namespace fw
