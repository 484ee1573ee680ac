/*
 * Works out what each tick of a metronome run is and which sample frame it falls on. The meter and
 * subdivision in the settings are indexes into two fixed tables, and tickKind and tickInGap use
 * those rows to divide a tick number down to a beat and a bar. BeatGrid takes its tempo from its
 * caller instead: it keeps one segment a tempo, ordered by first beat, and places a tick by the
 * segment it belongs to.
 */
#include "shell/beat_grid.h"

#include <algorithm>
#include <cmath>

namespace fw {

namespace {

constexpr unsigned beatBit(int beat) {
  return 1u << beat;
}

// In 7/8 bits 2 and 4 are set, so groups start at beats 0, 2 and 4; beat 0 needs no bit, since
// tickKind tests for the bar's start first.
constexpr MeterShape kMeters[] = {
    {"", 0, 0},
    {"2/4", 2, 0},
    {"3/4", 3, 0},
    {"4/4", 4, 0},
    {"5/4", 5, 0},
    {"6/8", 6, beatBit(3)},
    {"7/8", 7, beatBit(2) | beatBit(4)},
    {"9/8", 9, beatBit(3) | beatBit(6)},
    {"12/8", 12, beatBit(3) | beatBit(6) | beatBit(9)},
};

constexpr Subdivision kSubdivisions[] = {
    {"", 1},
    {"Eighths", 2},
    {"Triplets", 3},
    {"Sixteenths", 4},
};

// Beats of a bar where no meter is set, for the gap trainer.
constexpr int kPlainBarBeats = 4;

// An index outside the table gives row 0, the "none" row of both tables, so ticksPerBeat is at
// least 1 and can be divided by.
template <typename T, std::size_t n>
const T& entry(const T (&table)[n], int index) {
  return table[index >= 0 && static_cast<std::size_t>(index) < n ? static_cast<std::size_t>(index) : 0];
}

}  // namespace

std::span<const MeterShape> meterShapes() {
  return kMeters;
}

std::span<const Subdivision> subdivisions() {
  return kSubdivisions;
}

const MeterShape& meterOf(const MetronomeSettings& settings) {
  return entry(kMeters, settings.meter);
}

const Subdivision& subdivisionOf(const MetronomeSettings& settings) {
  return entry(kSubdivisions, settings.subdivision);
}

// In 6/8 with eighths, tick 6 is beat 3 and starts a group, tick 7 lies between beats, and tick 12
// is beat 6, the next bar's start.
TickKind tickKind(long long tick, const MetronomeSettings& settings) {
  const int perBeat = subdivisionOf(settings).ticksPerBeat;
  if (tick % perBeat != 0) return TickKind::between;
  const MeterShape& meter = meterOf(settings);
  // Must come before the remainder below, which would divide by zero without a meter.
  if (meter.beats == 0) return TickKind::beat;
  const int inBar = static_cast<int>((tick / perBeat) % meter.beats);
  if (inBar == 0) return TickKind::barStart;
  return (meter.groupStarts & beatBit(inBar)) != 0 ? TickKind::groupStart : TickKind::beat;
}

std::string tickMacro(TickKind kind, const std::string& note) {
  switch (kind) {
    case TickKind::barStart:
      return "o6 ml" + note + "16";
    case TickKind::groupStart:
      return "o6 ml" + note + "32";
    case TickKind::between:
      return "o5 ml" + note + "64";
    case TickKind::beat:
      break;
  }
  return "o5 ml" + note + "16";
}

bool tickInGap(long long tick, const MetronomeSettings& settings) {
  // Either count at zero or below turns the gaps off, which also keeps the divisor below positive.
  if (settings.gapBarsOn <= 0 || settings.gapBarsOff <= 0) return false;
  const int barBeats = meterOf(settings).beats > 0 ? meterOf(settings).beats : kPlainBarBeats;
  // In 4/4 with triplets, two bars on and one off, tick 24 is beat 8 and bar 2; 2 % 3 is not below
  // 2, so it is silent.
  const long long bar = tick / subdivisionOf(settings).ticksPerBeat / barBeats;
  return bar % (settings.gapBarsOn + settings.gapBarsOff) >= settings.gapBarsOn;
}

BeatGrid::BeatGrid(std::int64_t firstFrame, double beatFrames, int ticksPerBeat)
    : ticksPerBeat_(std::max(1, ticksPerBeat)), segments_{{0, firstFrame, beatFrames}} {}

const BeatGrid::Segment& BeatGrid::segmentOf(long long tick) const {
  // Searched from the newest segment back, so the tick of a change already belongs to the new
  // tempo.
  for (auto segment = segments_.rbegin(); segment != segments_.rend(); ++segment) {
    if (segment->firstBeat * ticksPerBeat_ <= tick) return *segment;
  }
  return segments_.front();
}

std::int64_t BeatGrid::tickFrame(long long tick) const {
  const Segment& segment = segmentOf(tick);
  const double interval = segment.beatFrames / ticksPerBeat_;
  const long long k = tick - segment.firstBeat * ticksPerBeat_;
  // Rounded once from the segment's start, not tick by tick.
  return segment.firstFrame + std::llround(static_cast<double>(k) * interval);
}

bool BeatGrid::changeAt(long long beat, double beatFrames) {
  if (beat < segments_.back().firstBeat) return false;
  if (beat == segments_.back().firstBeat) {
    segments_.back().beatFrames = beatFrames;
    return true;
  }
  // The new segment's first frame is worked out before it is added, so it still follows the old
  // tempo and the beat does not move.
  segments_.push_back({beat, beatFrame(beat), beatFrames});
  return true;
}

double beatFramesAt(int speed, int sampleRateHz) {
  // At speed 120 and 48000 Hz a beat is 24000 frames.
  return 60.0 / speed * sampleRateHz;
}

}  // namespace fw
