#pragma once

#include <string>

namespace fw {

struct Program;

// The latency calibration: the program plays a few clicks through its own output, listens for
// them through its input, and keeps the round trip between placing a click and hearing it (the
// median of the clicks) as the latency setting, which listening then takes off the time it hears
// a note. It needs the output to reach the input: a microphone that hears the speaker, or a cable.
struct LatencyCalibration {
  static constexpr int kClicks = 6;
  // The clicks lie further apart than the stretch each is looked for in (RoundTripSearch), the
  // first after a moment of the input's quiet, in which its noise is measured. They come unevenly,
  // every other one a little later: a round trip longer than the search would find each click in
  // the next one's stretch, and uneven steps make those finds disagree instead of passing for a
  // round trip.
  static constexpr double kClickSpacingSeconds = 0.5;
  static constexpr double kUnevenSeconds = 0.1;
  static constexpr double kQuietSeconds = 0.25;
  // Click i's time after the first.
  static constexpr double clickSeconds(int i) { return i * kClickSpacingSeconds + (i / 2) * kUnevenSeconds; }
  // A short high tone: easy to find in the input, and it starts on a steep edge.
  static constexpr const char* kClick = "t120 ms o6 b64";
  // A rest that wakes the sound device before the clicks, and the time it is given to settle.
  static constexpr const char* kWake = "t120 p8";
  static constexpr double kWakeSeconds = 0.3;
  // How long the input may take to bring its first samples before it counts as silent.
  static constexpr double kLongestInputStartSeconds = 3;
};

// Runs the calibration. Keeps the round trip in program.settings.latencyMs and returns "" when
// the clicks were heard clearly; otherwise leaves the setting as it was and returns what to show:
// "No input device" or "Clicks not heard clearly".
std::string calibrateLatency(Program& program);

}  // namespace fw
