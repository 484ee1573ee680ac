/*
 * Cuts a song's slots into bars at its separators and turns a span of bars into one slot range for
 * play to step through. One scan in songBars finds the bars, and counting or looking them up runs
 * it afresh, so bar numbers follow the slots as they stand.
 */
#include "music/song_sections.h"

#include <cstddef>

namespace fw {

namespace {

const SongSlot& slotAt(const Song& song, int slot) {
  return song.slots[static_cast<std::size_t>(slot)];
}

bool isHeldNote(const SongSlot& slot) {
  return slot.code >= 0 && slot.value > 0;
}

}  // namespace

std::vector<SlotRange> songBars(const Song& song) {
  std::vector<SlotRange> bars;
  int stretchStart = Song::kFirstPlayedSlot;
  bool holdsNote = false;
  // Closing at slot 9 a stretch begun at slot 1 gives {1, 9} and starts the next at 10; without a
  // held note only the start moves on.
  const auto close = [&](int end) {
    if (holdsNote) bars.push_back({stretchStart, end});
    stretchStart = end + 1;
    holdsNote = false;
  };
  int slot = Song::kFirstPlayedSlot;
  for (; slot <= Song::kLastPlayedSlot; ++slot) {
    const SongSlot& here = slotAt(song, slot);
    if (here.code == songCode::end) break;
    if (here.code == songCode::repeat) {
      ++slot;  // its pass counter is no separator and no note, whatever its code
      continue;
    }
    if (here.code == songCode::separator) {
      close(slot);
    } else if (isHeldNote(here)) {
      holdsNote = true;
    }
  }
  // A counter just past the last played slot is no part of the song.
  close(slot > Song::kLastPlayedSlot + 1 ? Song::kLastPlayedSlot + 1 : slot);
  return bars;
}

int countBars(const Song& song) {
  return static_cast<int>(songBars(song).size());
}

SlotRange barSlots(const Song& song, int firstBar, int lastBar) {
  const std::vector<SlotRange> bars = songBars(song);
  const int count = static_cast<int>(bars.size());
  // Checked before any indexing: with no bars the count is 0, so every pair of numbers fails here.
  if (firstBar < 1 || lastBar < firstBar || lastBar > count) return {};
  return {bars[static_cast<std::size_t>(firstBar - 1)].first,
          bars[static_cast<std::size_t>(lastBar - 1)].end};
}

std::vector<SongSlot> notesIn(const Song& song, SlotRange range) {
  std::vector<SongSlot> notes;
  for (int slot = range.first; slot < range.end && slot <= Song::kLastPlayedSlot; ++slot) {
    const SongSlot& here = slotAt(song, slot);
    if (here.code == songCode::repeat) {
      ++slot;  // its pass counter
      continue;
    }
    // A note of zero length is kept here, though it would not make a stretch a bar.
    if (here.code >= 0) notes.push_back(here);
  }
  return notes;
}

SongStep stepSection(Song& song, int slot, SlotRange section) {
  // A default step has kind end, which also catches a jump over a counter that lands beyond the
  // section.
  if (slot < section.first || slot >= section.end) return SongStep{};
  if (song.slots[static_cast<std::size_t>(slot)].code == songCode::repeat) {
    SongStep step;
    step.kind = SongStep::Kind::pass;
    // A mark at slot 20 leads to 22, and the counter in 21 stays untouched because stepSong never
    // sees the mark.
    step.nextSlot = slot + 2;
    return step;
  }
  return stepSong(song, slot);
}

}  // namespace fw
