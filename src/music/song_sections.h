#pragma once

#include "music/song_player.h"

namespace fw {

struct Song;

// A song's bars are the stretches its separators divide it into, counted from 1 at slot 1 in the
// order of the slots; a separator just before the end mark opens no bar.

// How many bars the song has, up to its end mark (or the last slot play reaches).
int countBars(const Song& song);

// The slots of bars firstBar..lastBar: from the first slot of firstBar up to, not including, the
// separator that ends lastBar (or the end mark). Empty (first == end) when the song has no such
// bars or firstBar is after lastBar.
struct SlotRange {
  int first = 0;
  int end = 0;
  bool empty() const { return first >= end; }
};
SlotRange barSlots(const Song& song, int firstBar, int lastBar);

// What a slot of a looped section does: as in the whole song, except that its repeat marks and
// their counters pass without a jump (going round the section is its repeat), and reaching the
// section's end is the end of the pass.
SongStep stepSection(Song& song, int slot, SlotRange section);

}  // namespace fw
