#include "music/song_sections.h"

#include <algorithm>

#include "shell/song_table.h"

namespace fw {

namespace {

// Calls `bar(number, firstSlot)` for each bar in order and returns the slot that ends the song.
template <typename BarStart>
int walkBars(const Song& song, BarStart bar) {
  int number = 1;
  bar(number, Song::kFirstPlayedSlot);
  int slot = Song::kFirstPlayedSlot;
  for (; slot <= Song::kLastPlayedSlot; ++slot) {
    const int code = song.slots[static_cast<std::size_t>(slot)].code;
    if (code == songCode::end) break;
    if (code == songCode::repeat) {
      ++slot;  // its pass counter is no separator, whatever its code
      continue;
    }
    if (code != songCode::separator) continue;
    const int next = slot + 1;
    if (next <= Song::kLastPlayedSlot && song.slots[static_cast<std::size_t>(next)].code == songCode::end) {
      return slot;  // the song ends at its last separator
    }
    bar(++number, next);
  }
  return std::min(slot, Song::kLastPlayedSlot + 1);
}

}  // namespace

int countBars(const Song& song) {
  int bars = 0;
  walkBars(song, [&](int number, int) { bars = number; });
  return bars;
}

SlotRange barSlots(const Song& song, int firstBar, int lastBar) {
  SlotRange range;
  int lastBarEnd = 0;
  const int songEnd = walkBars(song, [&](int number, int firstSlot) {
    if (number == firstBar) range.first = firstSlot;
    // The separator before bar lastBar + 1 ends the section.
    if (number == lastBar + 1) lastBarEnd = firstSlot - 1;
  });
  if (firstBar < 1 || lastBar < firstBar || range.first == 0) return {};
  range.end = lastBarEnd > 0 ? lastBarEnd : songEnd;
  if (range.empty()) return {};
  return range;
}

SongStep stepSection(Song& song, int slot, SlotRange section) {
  if (slot < section.first || slot >= section.end) return SongStep{};
  if (song.slots[static_cast<std::size_t>(slot)].code == songCode::repeat) {
    SongStep step;
    step.kind = SongStep::Kind::pass;
    step.nextSlot = slot + 2;
    return step;
  }
  return stepSong(song, slot);
}

}  // namespace fw
