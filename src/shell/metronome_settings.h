#pragma once

#include "shell/setting_ranges.h"

namespace fw {

// What the metronome ticks besides its beat: a meter whose bars it accents, ticks between the beats,
// and the gap trainer's bars of silence. All off, it ticks every beat alike, as it always has.
struct MetronomeSettings {
  int meter = 0;        // an index of meterShapes() (shell/beat_grid.h); 0 none
  int subdivision = 0;  // an index of subdivisions(); 0 none
  // The gap trainer: gapBarsOn bars ticking, then gapBarsOff bars silent, over again; 0 off.
  int gapBarsOn = 0;
  int gapBarsOff = 0;

  bool operator==(const MetronomeSettings&) const = default;
};

inline constexpr SettingRange kGapBarsRange{0, 16};

}  // namespace fw
