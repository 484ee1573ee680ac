#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fw::import {

// What both readers make of a file, before any of it is fitted to a song: each track (MIDI) or
// part (MusicXML) as the tones it sounds on one time line, in ticks of its own resolution.

// One sounding pitch. A note tied over a bar line is one tone.
struct Tone {
  std::int64_t start = 0;  // ticks from the start of the piece
  std::int64_t end = 0;
  int key = 0;  // MIDI key number: 60 is middle C
  // The line it belongs to: a voice of a staff (MusicXML), a channel (MIDI). Within one line a note
  // that rings into the next is only played legato; a line's note under another's held one is
  // accompaniment.
  int voice = 0;

  bool operator==(const Tone&) const = default;
};

// A stretch that the score plays `times` times in all, laid out once on the time line.
struct RepeatSpan {
  std::int64_t start = 0;
  std::int64_t end = 0;
  int times = 2;

  bool operator==(const RepeatSpan&) const = default;
};

struct Melody {
  std::string name;
  std::int64_t ticksPerQuarter = 1;
  std::vector<Tone> tones;             // by start, then key
  std::vector<std::int64_t> barLines;  // the start of every bar, the first one's included
  std::vector<RepeatSpan> repeats;
  int drumNotes = 0;  // of a track with no other notes: its notes on the percussion channel
};

struct Score {
  std::string title;             // "" when the file names none
  std::vector<Melody> melodies;  // in the file's order: --track 1 is the first
  // The bar lines that all the melodies share (the tracks of a MIDI file), when they have none of
  // their own.
  std::vector<std::int64_t> sharedBarLines;
};

// The melody to convert, with its bar lines.
Melody melodyWithBars(const Score& score, std::size_t index);

// "E2" for key 40, "C#4" for 61: the name a musician reads, with the octave of middle C as 4.
std::string keyName(int key);

// What --list tells about a track.
struct MelodySummary {
  int notes = 0;
  int lowestKey = 0;
  int highestKey = 0;
  bool chords = false;  // two tones sound at once somewhere
};
MelodySummary summarize(const Melody& melody);

}  // namespace fw::import
