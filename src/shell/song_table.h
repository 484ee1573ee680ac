#pragma once

#include <array>
#include <string>
#include <vector>

namespace fw {

// The songs the program can play, as read from a song file: ten songs, each a title, whether the
// file holds it, and numbered slots of a code and a value.
namespace songCode {
// Codes 0 and above are notes: the note number (raised by the keyshift when played), the value its
// length in sixteenths.
constexpr int end = -1;
constexpr int rest = -4;       // value: length in sixteenths
constexpr int separator = -5;  // between phrases; takes no time
constexpr int repeat = -7;     // value: the slot to go back to; the next slot is its pass counter
constexpr int header = -8;     // only in a file: starts the song whose number is the value
}  // namespace songCode

struct SongSlot {
  int code = 0;  // for a pass counter: the passes made
  double value = 0;

  bool operator==(const SongSlot&) const = default;
};

struct Song {
  static constexpr int kSlots = 1000;  // numbered 0 to 999; reading fills them from 1
  // Play stays within these: a file fills at most up to this slot.
  static constexpr int kFirstPlayedSlot = 1;
  static constexpr int kLastPlayedSlot = 996;
  // The longest a note or rest sounds, in sixteenths: sixteen whole notes. A file may give any
  // length; a longer one plays as this, so that a slip of the pen in a song file costs a minute and
  // a half at the slowest speed, not hours, and the speaker's string stays short.
  static constexpr double kLongestLength = 256;

  std::string name;
  bool present = false;
  std::vector<SongSlot> slots = std::vector<SongSlot>(kSlots);
};

struct SongTable {
  static constexpr int kSongs = 10;
  std::array<Song, kSongs> songs;
};

}  // namespace fw
