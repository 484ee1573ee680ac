#pragma once

#include <array>
#include <optional>
#include <vector>

#include "music/chord_table.h"
#include "shell/instruments.h"
#include "shell/tables.h"

namespace fw {

// The fingered notes of a voicing lie within this many frets, the reach of a hand at rest; one fret
// more, a stretch, only where the neck has no voicing of the chord within four (augmented chords
// under a capo at the eighth fret on tunings of wide gaps, Open G and Open C).
inline constexpr int kVoicingSpan = 4;
inline constexpr int kStretchSpan = 5;
inline constexpr int kFingers = 4;
// A chord may be fingered up to the last fret the neck shows a marking row for, two past the
// twelfth a single note goes to: under a capo at 8 the twelfth leaves too few frets for some chords
// with their root lowest.
inline constexpr int kHighestChordFret = static_cast<int>(fretY.size()) - 1;

// A chord as fingered on an instrument: a fret per string, string 1 the lowest, kMuted for a
// string not played. Frets count on the neck as the markers do: with a capo, fret `capo` is the
// string open above the capo, and the fingered frets lie above it.
struct Voicing {
  std::array<int, kMostStrings> frets{kMuted, kMuted, kMuted, kMuted, kMuted, kMuted, kMuted};
  int stringCount = 6;
  bool fromTable = false;  // a shape of the chord table, else found by the search
  bool operator==(const Voicing&) const = default;

  int fret(int string) const { return frets[static_cast<std::size_t>(string - 1)]; }
};

// What each string sounds, as a note number, string 1 first; nothing for a muted string.
using SoundedStrings = std::array<std::optional<int>, kMostStrings>;
SoundedStrings soundedNotes(const Voicing& voicing, const Instrument& instrument);

// The finger on each fingered string (1 the index .. 4 the little finger; 0 for an open or muted
// string), when four fingers can hold the voicing: one finger a note, the index laid across the
// lowest fret as a barre when more than four notes are fingered.
std::optional<std::array<int, kMostStrings>> fingersOf(const Voicing& voicing, int capo);

// Whether a voicing plays the chord on the instrument with the capo: it sounds every tone the
// chord needs and no note outside it, its lowest note is the root, its fingered frets lie above the
// capo within `span` frets and up to kHighestChordFret, each note one the staff writes (note_table.h),
// and four fingers hold it.
bool playsChord(const Voicing& voicing, Chord chord, const Instrument& instrument, int capo,
                int span = kVoicingSpan);

// The voicings the chord practice offers for a chord, the first the one it shows first: the table's
// shapes of its type that play it on this instrument and capo, each at its frets above the capo (so
// a shape sounds the chord it names moved up by the capo, or down on a guitar tuned down; on seven
// strings the lowest left out), and where none does, the best fingerings a search finds within
// kVoicingSpan frets, or failing that within kStretchSpan. Never empty for an instrument of the
// instrument menu and a capo of 0..8.
std::vector<Voicing> voicingsOf(Chord chord, const Instrument& instrument, int capo);

// The search alone: the fingerings within `span` frets that play the chord, best first (the most
// strings sounding, no string left out between sounding ones, lowest on the neck), at most `most`
// of them and no two starting at the same fret.
std::vector<Voicing> searchVoicings(Chord chord, const Instrument& instrument, int capo, int most,
                                    int span = kVoicingSpan);

}  // namespace fw
