#pragma once

#include <optional>
#include <string>
#include <vector>

#include "melody.h"
#include "platform/pitch.h"
#include "shell/instruments.h"
#include "shell/song_table.h"

namespace fw::import {

// The most slots a song file gives one song, its end mark included.
constexpr int kMostSongSlots = 995;
// The neck's notes: note n is MIDI key n + 39. A song is made for the standard guitar, from its
// open low E (E2, note 1) to the twelfth fret of its high E (E5, note 37); the other tunings play
// it as the song menu says.
constexpr int kKeyOfNoteZero = pitch::midiKey(0);
constexpr int kLowestNote = kTunings.front().openNotes[0];
constexpr int kHighestNote =
    kTunings.front().openNotes[static_cast<std::size_t>(kTunings.front().stringCount - 1)] + kHighestFret;
static_assert(kLowestNote == 1 && kHighestNote == 37, "a song file's codes keep their notes");

// The notes of a song's slots that a tuning of the table does not reach, and what play does with
// them: one line for each such tuning, or those of the same reach together, "" when every tuning
// plays them all.
std::vector<std::string> outOfReachNotes(const std::vector<SongSlot>& slots);
// The widest --transpose: two octaves either way; an octave more is what --octave moves.
constexpr int kWidestTransposition = 24;

// One note of the line a song plays, on a grid of sixteenths.
struct LineNote {
  int start = 0;  // sixteenths from the start of the piece
  int end = 0;
  int key = 0;

  bool operator==(const LineNote&) const = default;
};

// Ticks to the nearest sixteenth (a half rounds up).
int toSixteenths(std::int64_t ticks, std::int64_t ticksPerQuarter);

// The melody as a song can play it: one note at a time, the top one. Tones starting on the same
// sixteenth are a chord, of which the top note is kept; a lower note of another line (voice,
// staff or channel) that starts while the kept note still sounds is left out; a note that is still
// sounding when the next kept one starts is cut there. Every kept note lasts at least a sixteenth.
std::vector<LineNote> singleLine(const Melody& melody);

struct ConversionOptions {
  bool barSeparators = true;       // a separator at every bar line
  std::optional<int> octaveShift;  // whole octaves; chosen when not given
  int transposition = 0;           // semitones, before the octave shift
};

struct Conversion {
  std::string refusal;          // why the melody makes no song; "" when it does
  std::vector<SongSlot> slots;  // slot 1 onwards, the end mark last
  int octaveShift = 0;
  int firstKey = 0;   // the first note's key before the shift
  int firstNote = 0;  // and its note number after it
};

// The octave shifts that bring keys lowestKey..highestKey into notes 1 to 37, lowest first; none
// when the range is wider than the neck, or lies across the neck's ends the wrong way for any
// whole-octave move (D3 to A5: the D an octave down is below E2, the A not down is above E5).
std::vector<int> fittingOctaveShifts(int lowestKey, int highestKey);

// Of the transpositions (in semitones) after which a whole-octave move brings keys
// lowestKey..highestKey onto the neck, the one of the smallest size (the upward one of two); nothing
// when the range is wider than the neck.
std::optional<int> smallestFittingTransposition(int lowestKey, int highestKey);

// The song slots of a melody: notes with their lengths in sixteenths, the gaps between them as
// rests, separators at bar lines, repeat marks with their pass counters for the repeated
// stretches, and the end mark. Silent bars before the first note are left out, and the song ends
// with its last note (or its last repeated stretch). The line is moved by whole octaves onto the
// neck, by the given shift or else by the smallest one that fits, after the transposition asked
// for; a line that no octave shift fits is refused, naming the transposition that would fit it. No slot lasts
// longer than a song's slot sounds (Song::kLongestLength): a longer rest takes several slots, a longer note
// is held that long and followed by rests. A melody longer than any song is refused.
Conversion convertToSong(const Melody& melody, const ConversionOptions& options);

}  // namespace fw::import
