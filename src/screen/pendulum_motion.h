#pragma once

namespace fw {

// The pendulum of the title and the metronome: its fixed geometry, where it is at each animation
// step, and when the metronome shows each step.
namespace pendulum {
constexpr double bobRadius = 11;
constexpr int bobRow = 348;  // the bob's centre, so that it just fits its track
constexpr double leftEndX = 172;
constexpr int pivotX = 320;
constexpr int pivotY = 300;
constexpr double pivotRadius = bobRadius / 4;
constexpr int rodFootRow = 334;  // the rod stops three pixels above the largest bob
// pendulumAngle counts tenths of a degree; one cycle runs from 0 up to here.
constexpr double lastAngle = 3590;
constexpr double titleAngleStep = 30;
}  // namespace pendulum

// The angle in radians: A x 3.14 / 1800. 3.14 stands for pi, so a cycle ends just short of a turn.
double pendulumTheta(double pendulumAngle);
// The change of pendulumAngle from one animation step to the next: 30 in the title; speed / 2.3 in
// the metronome, so that a faster beat swings in bigger steps.
double pendulumAngleStep(bool metronome, int speed);
// Steps in one cycle: A = 0, step, 2 x step, ... as long as A <= 3590.
int stepsPerCycle(double angleStep);

struct PendulumStep {
  double theta = 0;
  double bobX = 0;    // the bob's centre column: 172 at the left end (theta 0), 468 at the right (pi)
  double shrink = 0;  // the bob is drawn with radius bobRadius - shrink, smaller towards the ends
  // The first step at an end of the swing: where the metronome ticks and its bob flashes. The swing
  // has passed an end when sin(theta) has reached zero or changed sign since the step before; the
  // first step of a cycle (A = 0) is not one, its end counts for the step after it.
  bool tick = false;
};
PendulumStep pendulumStep(double pendulumAngle, double previousTheta);
// Where the rod, on the line from the pivot to the bob's centre, meets its foot row.
int rodFootX(double bobX);

// The metronome's time: `speed` beats a minute, one beat for each swing from one end to the other,
// so a cycle there and back lasts two beats.
double beatSeconds(int speed);
// When the step at pendulumAngle is shown, in seconds from its cycle's first beat: at the bob's
// phase, so that the left end falls on that beat and the right end on the next, but half a step
// early. The flash of an end comes with the first step past it, up to a step after the end itself;
// shown half a step early it lies within half a step of its beat, either side, which leaves the
// other half for a host that wakes or shows the picture a little late.
double stepTimeInCycle(double pendulumAngle, double angleStep, double cycleSeconds);

}  // namespace fw
