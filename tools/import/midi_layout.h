#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fw::import {

// A standard MIDI file as the MIDI library is to read it, or why it is not read. The library trusts
// the lengths a file gives: a damaged file makes it read past the file's end, read an event where
// none is, or stop on an assertion. So every file is walked here first, chunk by chunk and event by
// event, the way the library will walk it, and only a file it reads within its bounds is handed to
// it. Refused: a header other than a format 0 or 1 file timed in beats; a track that runs past the
// file's end or past the tracks the file holds; an event that runs past its track's end, or a track
// without its end-of-track event; data with no status to run on; a tempo event of other than three
// bytes, a time signature of other than four bytes or of a note value finer than the library can
// count; escaped events and system messages, which the library cannot read or a file does not
// hold; a track whose times run past what the library counts. The library reads a meta event's
// length as one byte, so it is given every meta event with its length in one byte, a longer text
// (a long copyright notice or comment) cut to 127 bytes, and each track's length to match.
// Tempo and time-signature events are taken out here and given to the library as meta events of
// no meaning to it (of their own length): the library rebuilds its whole tempo map, walking every
// event of every track, each time one arrives before the latest event read so far (a time
// signature at the start of the second track does), which takes time growing with the square of
// the tracks and leaves every track's read position at its end. Everything else is the file's
// own bytes.
struct TimeSignature {
  std::int64_t at = 0;     // ticks from the start
  int beats = 0;           // the numerator
  int noteValuePower = 0;  // the denominator is 2 to this

  bool operator==(const TimeSignature&) const = default;
};

struct MidiForLibrary {
  std::string refusal;                    // "" when the file is read
  std::string bytes;                      // what the library is given; empty when refused
  std::vector<TimeSignature> signatures;  // in the file's order, track by track
  std::int64_t longestWait = 0;           // the longest delta time between two events, in ticks
  std::string longestWaitAt;              // where it is: "track 2 at byte 40"
};
MidiForLibrary midiForLibrary(std::string_view bytes);

}  // namespace fw::import
