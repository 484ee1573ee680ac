// MIDI files as programs write them, read into tracks of tones: a tempo map in the first track and
// the melody in the next, names in Latin-1, drums, and a time that runs past any melody.

#include "midi_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "import_failure.h"

namespace fw::import {
namespace {

std::string big32(std::size_t n) {
  return {static_cast<char>(n >> 24), static_cast<char>(n >> 16 & 0xFF), static_cast<char>(n >> 8 & 0xFF),
          static_cast<char>(n & 0xFF)};
}

// A format 1 file at 96 ticks a quarter with the given tracks of event bytes.
std::string midiFile(const std::vector<std::string>& tracks) {
  std::string file = std::string("MThd") + big32(6) + std::string("\0\1\0", 3) +
                     static_cast<char>(tracks.size()) + std::string("\0\x60", 2);
  for (const std::string& events : tracks) file += "MTrk" + big32(events.size()) + events;
  return file;
}

const std::string kEnd("\0\xFF\x2F\0", 4);
const std::string k44("\0\xFF\x58\x04\x04\x02\x18\x08", 8);  // 4/4 at the start
// The tempo map as sequencers write it: a time signature, a tempo, and the end of the piece two
// bars in.
const std::string kTempoMap =
    k44 + std::string("\0\xFF\x51\x03\x07\xA1\x20", 7) + std::string("\x86\x00\xFF\x2F\0", 5);
// Track name, then a program change, then C4 D4 E4 F4 quarters by running status, each ended by a
// note-on of velocity 0.
std::string melodyTrack(const std::string& name, int channel = 0) {
  const char on = static_cast<char>(0x90 | channel);
  std::string events = std::string("\0\xFF\x03", 3) + static_cast<char>(name.size()) + name;
  events += std::string("\0", 1) + static_cast<char>(0xC0 | channel) + std::string("\x49", 1);
  events += std::string("\0", 1) + on + std::string("\x3C\x50", 2);
  events += std::string("\x60\x3C\0\0\x3E\x50", 6) + std::string("\x60\x3E\0\0\x40\x50", 6) +
            std::string("\x60\x40\0\0\x41\x50", 6) + std::string("\x60\x41\0", 3);
  return events + kEnd;
}
const std::vector<Tone> kFourQuarters = {{0, 96, 60}, {96, 192, 62}, {192, 288, 64}, {288, 384, 65}};

TEST(MidiReader, FilesAsProgramsWriteThemGiveTheirTracks) {
  struct Case {
    const char* name;
    std::vector<std::string> tracks;
    std::vector<std::string> names;  // of each track, as shown
    std::size_t melody;              // the track with the four quarters
    int drumNotes = 0;               // of the last track
  } cases[] = {
      // The time signature again at the start of the melody's track, after a tempo map that runs
      // to the end of the piece: the library's read position of every track was left at its end.
      {"a tempo map, then the melody with the time signature again",
       {kTempoMap, k44.substr(0, 8) + melodyTrack("Fiddle")},
       {"", "Fiddle"},
       1},
      {"a single track", {k44 + melodyTrack("Reel")}, {"Reel"}, 0},
      {"a name in Latin-1",
       {kTempoMap, melodyTrack("Caf\xE9 d\xE9j\xE0")},
       {"", "Caf\xC3\xA9 d\xC3\xA9j\xC3\xA0"},
       1},
      {"a drum track", {kTempoMap, melodyTrack("Tune"), melodyTrack("Kit", 9)}, {"", "Tune", "Kit"}, 1, 4},
  };
  for (const Case& c : cases) {
    const Score score = readMidi(midiFile(c.tracks));
    ASSERT_EQ(score.melodies.size(), c.tracks.size()) << c.name;
    for (std::size_t i = 0; i < c.names.size(); ++i) EXPECT_EQ(score.melodies[i].name, c.names[i]) << c.name;
    EXPECT_EQ(score.melodies[c.melody].tones, kFourQuarters) << c.name;
    EXPECT_EQ(score.melodies.back().drumNotes, c.drumNotes) << c.name;
    if (c.drumNotes > 0) {
      EXPECT_TRUE(score.melodies.back().tones.empty()) << c.name;
    }
    EXPECT_EQ(melodyWithBars(score, c.melody).barLines, (std::vector<std::int64_t>{0, 384})) << c.name;
  }
}

TEST(MidiReader, ATimePastAnyMelodyIsRefusedForWhatItIs) {
  // A note whose end comes 2^27 ticks (350,000 bars of 4/4) after its start.
  const std::string longNote =
      std::string("\0\x90\x3C\x50", 4) + std::string("\xC0\x80\x80\x00\x3C\0", 6) + kEnd;
  // A note of 20480 ticks, 53 bars of 4/4.
  const std::string note = std::string("\0\x90\x3C\x50", 4) + std::string("\x81\xA0\x00\x3C\0", 5) + kEnd;
  const auto signature = [](char beats, char power) {
    return std::string("\0\xFF\x58\x04", 4) + beats + power + std::string("\x18\x08", 2);
  };
  struct Case {
    const char* name;
    std::string file;
    std::string refusal;
  } cases[] = {
      {"a long wait", midiFile({k44 + longNote}),
       "its notes last to tick 134217728, more than 10000 bars: longer than any melody (a single wait of "
       "134217728 ticks between two events, in track 1 at byte 34)"},
      {"bars of a tick (1/256)", midiFile({signature(1, 8) + note}),
       "a time signature makes bars of 1 tick (a quarter is 96), so that its notes span more than 10000 "
       "bars"},
      {"bars of less than a tick (1/1024) are none: 4/4", midiFile({signature(1, 10) + note}), ""},
  };
  for (const Case& c : cases) {
    std::string refusal;
    try {
      readMidi(c.file);
    } catch (const ImportFailure& failure) {
      refusal = failure.message;
    }
    EXPECT_EQ(refusal, c.refusal) << c.name;
  }
}

}  // namespace
}  // namespace fw::import
