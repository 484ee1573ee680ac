#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "melody.h"
#include "midi_layout.h"

namespace fw::import {

// What a MIDI track's events come to, whoever walks the file (the MIDI library on the desktop, the
// page's own walk where that library is not built): its notes, paired from their note-ons and
// note-offs, and its first name.
class TrackNotes {
 public:
  explicit TrackNotes(std::int64_t ticksPerQuarter);

  // A track-name event's text; only the first counts.
  void name(std::string_view text);
  // A channel event at `time` ticks: status byte (kind and channel) and its two data bytes.
  void channelEvent(std::int64_t time, int status, int key, int velocity);
  // The track's melody; a note the track never ends lasts to `lastTime`, the track's end.
  Melody finish(std::int64_t lastTime);

 private:
  Melody melody_;
  std::map<std::pair<int, int>, std::int64_t> sounding_;  // (channel, key) -> start
  int drumNotes_ = 0;
};

// Text of a file as UTF-8: older files often name their tracks in Latin-1, which is read as such
// when the bytes are no valid UTF-8.
std::string asUtf8(std::string_view text);

// Bar lines from tick 0 to past `end`, by the file's time signatures; a change of signature starts
// a new bar. Refuses a file whose bars would run past any melody's.
std::vector<std::int64_t> barLines(const MidiForLibrary& file, std::int64_t ticksPerQuarter,
                                   std::int64_t end);

}  // namespace fw::import
