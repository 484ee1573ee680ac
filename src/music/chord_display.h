#pragma once

#include <string>
#include <vector>

#include "music/chord_voicing.h"

namespace fw {

struct Program;

// A voicing's dots on the drawn neck of the settings' instrument: a dot at each fingered string's
// fret, with the finger's number in it where the dot is wide enough to hold a digit (six strings
// apart as the standard neck has them; seven lie too close) and four fingers hold the voicing; a
// ring for each open string and a cross for each string not played, at the nut, or on the capo bar
// with a capo.
void drawChordOnNeck(Program& program, const Voicing& voicing);

// The notes a voicing sounds, lowest first, each once.
std::vector<int> chordNotes(const Voicing& voicing, const Instrument& instrument);
// Those notes stacked on the bare staff: their heads one above the other, a head a second above
// the one below it set beside it to the right, sharps left of the heads, and the ledger lines the
// lowest and highest need.
void drawChordOnStaff(Program& program, const std::vector<int>& notes);

// How long a strummed chord sounds, its strum and its hold, in seconds.
inline constexpr double kStrumNoteSeconds = 0.015;
inline constexpr double kStrumSeconds = 1.2;
// The music-macro string of a strum of the notes, string by string from the lowest, 15 ms apart.
// The speaker plays one tone at a time, so the chord held after the strum is its notes taken in
// turn, 15 ms each, over and over: too fast to hear as a tune, heard as one rippling chord. It
// ends by setting the tempo and the octave back to those given, as the speaker keeps them from one
// string to the next and the metronome's tick takes the tempo it finds. (Every string of the
// program sets its own articulation.)
std::string strumString(const std::vector<int>& stringNotes, int tempoAfter, int octaveAfter);
// Sounds the voicing's strum, unless the mute setting is on; returns when it has sounded.
void strumChord(Program& program, const Voicing& voicing);

}  // namespace fw
