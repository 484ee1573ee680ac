#pragma once

#include "shell/setting_ranges.h"

namespace fw {

// The sound's round trip, from a sound placed on the timeline to the input hearing it, as the
// latency calibration of the practice tools measured it, in whole milliseconds: what listening
// takes off the time it hears a note. It is told on the sound clock, which on some devices runs a
// little behind what is heard, so a cable from the output to the input may give a few
// milliseconds below 0. Unset until measured, and then nothing is taken off.
inline constexpr int kLatencyUnset = -1000;
// What a measurement may keep and a setup file may hold (besides the unset value, which the file
// never holds but reads as a file without the line).
inline constexpr SettingRange kLatencyMsRange{-100, 1000};

// The round trip to take off, in seconds: none while unset.
constexpr double latencySeconds(int latencyMs) {
  return kLatencyMsRange.contains(latencyMs) ? latencyMs / 1000.0 : 0.0;
}

}  // namespace fw
