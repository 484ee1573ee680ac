#pragma once

#include <vector>

#include "music/song_player.h"
#include "shell/song_table.h"

namespace fw {

// A song's stretches are what its separators divide it into, in the order of its slots from slot 1
// up to its end mark (or the last slot play reaches). Its bars, counted from 1, are the stretches
// that hold a note with a length: a stretch of nothing but rests, repeat marks or separators is no
// bar and takes no number, so a looped section always holds a note. The stretch after a song's last
// separator, holding only the repeats that close the song and its end mark, is such a stretch.

// The slots from `first` up to, not including, `end`. Empty (first == end) when there are none.
struct SlotRange {
  int first = 0;
  int end = 0;
  bool empty() const { return first >= end; }
};

// The bars in order, each from the first slot of its stretch up to the separator or the end mark
// that closes it.
std::vector<SlotRange> songBars(const Song& song);

// How many bars the song has.
int countBars(const Song& song);

// The slots of bars firstBar..lastBar: from the first slot of firstBar up to, not including, the
// separator that ends lastBar (or the end mark); stretches without a note between them are part of
// it. Empty when the song has no such bars or firstBar is after lastBar.
SlotRange barSlots(const Song& song, int firstBar, int lastBar);

// The note slots of a range in the order of their slots, pass counters left out: what a loop of it
// would play, before the keyshift, the capo and the instrument have their say.
std::vector<SongSlot> notesIn(const Song& song, SlotRange range);

// What a slot of a looped section does: as in the whole song, except that its repeat marks and
// their counters pass without a jump (going round the section is its repeat), and reaching the
// section's end is the end of the pass.
SongStep stepSection(Song& song, int slot, SlotRange section);

}  // namespace fw
