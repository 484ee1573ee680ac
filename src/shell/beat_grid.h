#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "shell/metronome_settings.h"

namespace fw {

// A meter as the metronome counts it: one tick of the pendulum a beat (a quarter in x/4, an eighth
// in x/8), the bar's first beat accented, and in the eighth meters each group's first beat too.
struct MeterShape {
  std::string_view name;  // "6/8"; empty for none
  int beats;              // a bar's beats; 0 for none
  unsigned groupStarts;   // bit b: beat b of the bar starts a group (beside the first)
};
// None, then 2/4, 3/4, 4/4, 5/4, 6/8, 7/8 (2+2+3), 9/8 and 12/8, in the order the menu steps through.
std::span<const MeterShape> meterShapes();

struct Subdivision {
  std::string_view name;  // "Triplets"; empty for none
  int ticksPerBeat;       // 1 for none
};
// None, eighths, triplets, sixteenths.
std::span<const Subdivision> subdivisions();

const MeterShape& meterOf(const MetronomeSettings& settings);
const Subdivision& subdivisionOf(const MetronomeSettings& settings);

enum class TickKind {
  beat,        // a plain beat
  barStart,    // the first beat of a bar: an octave up, as the count-in's first
  groupStart,  // the first beat of a group in an eighth meter: an octave up but shorter, softer
  between,     // a subdivision between beats: short, the softest
};

// What tick k of a run is (tick 0 the first beat of the first bar), counted over every speed.
TickKind tickKind(long long tick, const MetronomeSettings& settings);
// The music-macro string of a tick: "o5 ml" + note + "16" for a plain beat.
std::string tickMacro(TickKind kind, const std::string& note);
// Whether the gap trainer keeps tick k silent: in the last gapBarsOff bars of every
// gapBarsOn + gapBarsOff. A bar without a meter is four beats.
bool tickInGap(long long tick, const MetronomeSettings& settings);

// Where the metronome's ticks fall on the sample timeline: tick k of a grid that starts at frame
// `first` lies on first + round(k x interval), interval the beat's frames over the ticks a beat, so
// no error adds up however long it runs. A change of speed starts a new grid at a beat, the old
// grid's frame of that beat its first.
class BeatGrid {
 public:
  BeatGrid(std::int64_t firstFrame, double beatFrames, int ticksPerBeat);

  std::int64_t tickFrame(long long tick) const;
  std::int64_t beatFrame(long long beat) const { return tickFrame(beat * ticksPerBeat_); }
  int ticksPerBeat() const { return ticksPerBeat_; }
  // The grid from `beat` on has beats of beatFrames; the ticks before it stay where they were. A
  // later change at the same beat replaces it; one at an earlier beat than the last is refused.
  bool changeAt(long long beat, double beatFrames);
  // The grids, one a change, and the first beat of each.
  std::size_t grids() const { return segments_.size(); }
  long long gridFirstBeat(std::size_t grid) const { return segments_[grid].firstBeat; }
  double gridBeatFrames(std::size_t grid) const { return segments_[grid].beatFrames; }

 private:
  struct Segment {
    long long firstBeat;
    std::int64_t firstFrame;
    double beatFrames;
  };
  const Segment& segmentOf(long long tick) const;

  int ticksPerBeat_;
  std::vector<Segment> segments_;
};

// The frames of a beat at a speed, at the sample rate.
double beatFramesAt(int speed, int sampleRateHz);

}  // namespace fw
