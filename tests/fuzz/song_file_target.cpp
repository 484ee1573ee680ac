#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fuzz_targets.h"
#include "music/note_output.h"
#include "music/note_table.h"
#include "music/song_player.h"
#include "options/song_file.h"
#include "platform/music_macro.h"
#include "shell/song_table.h"

namespace fw::fuzz {

namespace {

// Enough to go round every slot a few times, and through nested repeats of a short song.
constexpr int kMostSteps = 4 * Song::kSlots;
// A slot's string: a note of sixteen whole notes is some hundred characters.
constexpr std::size_t kLongestSlotString = 1000;
// The keyshift and capo pairs a slot is sounded with: none, the highest shift, the highest capo.
constexpr int kShifts[][2] = {{0, 0}, {11, 0}, {0, 8}};

// What the player sends the speaker for one note or rest of the song must be a string it takes.
void checkSounded(MusicMacro& music, std::string_view noteText, double length) {
  const std::string macro = playString(noteText, length, "N");
  check(macro.size() <= kLongestSlotString, "a slot sounds as an endless string");
  try {
    music.parse(macro);
  } catch (const std::invalid_argument&) {
    check(false, "the speaker refuses what a slot sounds");
  }
}

// One play of the song, as far as kMostSteps: the slots it reaches, each with what it does.
std::vector<std::pair<int, SongStep>> play(Song& song) {
  std::vector<std::pair<int, SongStep>> steps;
  resetPassCounters(song);
  int slot = Song::kFirstPlayedSlot;
  for (int i = 0; i < kMostSteps; ++i) {
    const SongStep step = stepSong(song, slot);
    if (step.kind == SongStep::Kind::end) break;
    steps.emplace_back(slot, step);
    slot = step.nextSlot;
  }
  return steps;
}

bool sameSteps(const std::vector<std::pair<int, SongStep>>& a,
               const std::vector<std::pair<int, SongStep>>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) {
    return x.first == y.first && x.second.kind == y.second.kind && x.second.nextSlot == y.second.nextSlot &&
           x.second.code == y.second.code && x.second.length == y.second.length;
  });
}

void playThrough(Song& song) {
  MusicMacro music;
  music.parse("t 40");  // the slowest tempo the player sends
  const auto steps = play(song);
  for (const auto& [slot, step] : steps) {
    check(slot >= Song::kFirstPlayedSlot && slot <= Song::kLastPlayedSlot, "play left the song's slots");
    if (step.kind == SongStep::Kind::rest) checkSounded(music, "p", step.length);
    if (step.kind == SongStep::Kind::note) {
      for (const auto& [keyshift, capo] : kShifts) {
        const int note = songNote(step.code, keyshift, capo);
        check(note == 0 || isNoteNumber(note), "a note off the neck");
        if (note != 0) checkSounded(music, noteEntry(note).noteText, step.length);
      }
    }
  }
  // However the last play ended (here perhaps inside a repeat), the next sounds the same.
  check(sameSteps(play(song), steps), "a second play of the song goes otherwise than the first");
}

}  // namespace

void songFile(const std::uint8_t* data, std::size_t size) {
  SongTable table;
  readSongFields({reinterpret_cast<const char*>(data), size}, table);

  for (Song& song : table.songs) {
    check(song.name.size() <= 255, "a title longer than a text field");
    check(song.slots.size() == Song::kSlots, "a song with more or fewer slots");
    // Reading fills slots 1 to 996 only.
    check(song.slots.front() == SongSlot{}, "slot 0 filled");
    for (int slot = Song::kLastPlayedSlot + 1; slot < Song::kSlots; ++slot)
      check(song.slots[static_cast<std::size_t>(slot)] == SongSlot{}, "a slot past 996 filled");
    if (song.present) playThrough(song);
  }
}

}  // namespace fw::fuzz
