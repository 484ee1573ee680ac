// The check a MIDI file passes before the MIDI library reads it: every damage that would make the
// library read out of bounds or stop, named with where it is; sound files pass.

#include "midi_layout.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "fixture_files.h"
#include "midi_files.h"
#include "midi_reader.h"

namespace fw::import {
namespace {

std::string big32(std::size_t n) {
  return {static_cast<char>(n >> 24), static_cast<char>(n >> 16 & 0xFF), static_cast<char>(n >> 8 & 0xFF),
          static_cast<char>(n & 0xFF)};
}

// A format 1 file at 96 ticks a quarter with one track of the given event bytes.
std::string fileWith(const std::string& events, int tracks = 1) {
  return std::string("MThd") + big32(6) + std::string("\0\1\0", 3) + static_cast<char>(tracks) +
         std::string("\0\x60", 2) + "MTrk" + big32(events.size()) + events;
}

const std::string kEnd("\0\xFF\x2F\0", 4);
// A quarter note C4 and its end, the second by running status.
const std::string kNote = std::string("\0\x90\x3C\x50", 4) + std::string("\x60\x3C\0", 3);

TEST(MidiLayout, ASoundFilePassesAndEveryDamageIsNamed) {
  struct Case {
    const char* name;
    std::string file;
    std::string refusal;  // "" when the file is read; otherwise a part of the refusal
  } cases[] = {
      {"a note and the end", fileWith(kNote + kEnd), ""},
      {"a track name, a tempo, a time signature and a system-exclusive message",
       fileWith(std::string("\0\xFF\x03\x03Run", 7) + std::string("\0\xFF\x51\x03\x07\xA1\x20", 7) +
                std::string("\0\xFF\x58\x04\x03\x02\x18\x08", 8) + std::string("\0\xF0\x02\x7E\xF7", 5) +
                kNote + kEnd),
       ""},
      {"bytes after the end-of-track event are left alone", fileWith(kNote + kEnd + "junk"), ""},
      {"no header", "MTrk" + big32(4) + kEnd, "the six-byte header (MThd)"},
      {"a header cut short", fileWith(kEnd).substr(0, 10), "the six-byte header (MThd)"},
      {"format 2",
       [] {
         std::string f = fileWith(kNote + kEnd);
         f[9] = 2;
         return f;
       }(),
       "format 2"},
      {"SMPTE frames",
       [] {
         std::string f = fileWith(kNote + kEnd);
         f[12] = static_cast<char>(0xE7);
         return f;
       }(),
       "SMPTE frames"},
      {"more tracks named than the file holds", fileWith(kNote + kEnd, 2),
       "names 2 tracks, the file ends after 1"},
      {"a track cut short", fileWith(kNote + kEnd).substr(0, 26),
       "track 1 runs past the end of the file (is it cut short?): it starts at byte 14"},
      {"a chunk of another kind",
       [] {
         std::string f = fileWith(kNote + kEnd);
         f.replace(14, 4, "XFIR");
         return f;
       }(),
       "track 1 is a chunk of another kind (XFIR) at byte 14"},
      {"no end-of-track event", fileWith(kNote), "track 1 ends without its end-of-track event at byte 29"},
      {"an event cut by the track's end", fileWith(kNote + std::string("\0\x90\x3C", 3)),
       "track 1 ends inside an event at byte 29"},
      {"running status after a meta event", fileWith(std::string("\0\xFF\x01\x01x\0\x3C\x50", 8) + kEnd),
       "track 1 has data without a status byte at byte 27"},
      {"a text of 128 bytes", fileWith(std::string("\0\xFF\x01\x81\x00", 5) + std::string(128, 'x') + kEnd),
       ""},
      {"a text longer than its track",
       fileWith(std::string("\0\xFF\x01\x81\x00", 5) + std::string(20, 'x') + kEnd),
       "track 1 ends inside a meta event at byte 22"},
      {"a tempo of two bytes", fileWith(std::string("\0\xFF\x51\x02\x07\xA1", 6) + kEnd),
       "has a tempo event of other than three bytes"},
      {"a time signature of a note value past counting",
       fileWith(std::string("\0\xFF\x58\x04\x03\x1F\x18\x08", 8) + kEnd),
       "has a time signature of no note value"},
      {"an escaped event", fileWith(std::string("\0\xF7\x01\xF8", 4) + kEnd), "has an escaped event (F7)"},
      {"a system message", fileWith(std::string("\0\xF8", 2) + kEnd), "has a system message"},
      {"a system-exclusive message with nothing after it", fileWith(std::string("\0\xF0\x03\x7E\x01\xF7", 6)),
       "ends inside a system-exclusive message"},
      {"a time of more than four bytes", fileWith(std::string("\x81\x81\x81\x81\x00\xFF\x2F\x00", 8)),
       "ends without its end-of-track event"},
  };
  for (const Case& c : cases) {
    const std::string refusal = midiForLibrary(c.file).refusal;
    if (c.refusal.empty()) {
      EXPECT_EQ(refusal, "") << c.name;
    } else {
      EXPECT_NE(refusal.find(c.refusal), std::string::npos) << c.name << ": " << refusal;
    }
  }
}

// A file the library wrote passes as it is, but for its time signature: kept here, and given to the
// library as a meta event it makes nothing of.
TEST(MidiLayout, AFileTheMidiLibraryWritesPasses) {
  const FixtureFolder folder(kNoFixtures);
  ASSERT_TRUE(writeTuneMid(folder / "tune.mid"));
  const std::string file = folder.read("tune.mid");
  const MidiForLibrary forLibrary = midiForLibrary(file);
  EXPECT_EQ(forLibrary.refusal, "");
  std::string expected = file;
  const std::size_t signature = expected.find("\xFF\x58\x04");
  ASSERT_NE(signature, std::string::npos);
  expected[signature + 1] = '\x7F';
  EXPECT_EQ(forLibrary.bytes, expected);
  EXPECT_EQ(forLibrary.signatures, (std::vector<TimeSignature>{{0, 3, 2}}));
}

// The library reads a meta event's length as one byte: a long copyright notice before the notes, or
// a length written in more bytes than it needs, would throw it off every event after it. It is given
// every meta event with its length in one byte, a long text cut short, and the notes are read.
TEST(MidiLayout, MetaEventsTheLibraryWouldMisreadLeaveTheNotesAsTheyAre) {
  const std::string notice = "Transcribed by hand from a book of old tunes; " + std::string(200, '.');
  // The notice's length in two bytes, as a file gives a length from 128 on.
  const std::string noticeLength{static_cast<char>(0x80 | notice.size() >> 7),
                                 static_cast<char>(notice.size() & 0x7F)};
  struct Case {
    const char* name;
    std::string before;  // the meta events before the track's name and notes
    std::string end;     // the track's end-of-track event, and anything after it
    std::size_t shorterBy;
  } cases[] = {
      {"a notice of 246 bytes", std::string("\0\xFF\x02", 3) + noticeLength + notice, kEnd,
       notice.size() - 127 + 1},
      {"a text's length of 5 in two bytes", std::string("\0\xFF\x01\x80\x05Hello", 10), kEnd, 1},
      {"an end-of-track event's length in two bytes, then bytes the chunk holds after it", "",
       std::string("\0\xFF\x2F\x80\x00junk", 9), 1},
  };
  for (const Case& c : cases) {
    const std::string file = fileWith(c.before + std::string("\0\xFF\x03\x03Run", 7) + kNote +
                                      std::string("\0\x3E\x50\x60\x3E\0", 6) + c.end);
    const MidiForLibrary forLibrary = midiForLibrary(file);
    ASSERT_EQ(forLibrary.refusal, "") << c.name;
    EXPECT_EQ(forLibrary.bytes.size(), file.size() - c.shorterBy) << c.name;

    const Score score = readMidi(file);
    ASSERT_EQ(score.melodies.size(), 1u) << c.name;
    EXPECT_EQ(score.melodies[0].name, "Run") << c.name;
    EXPECT_EQ(score.melodies[0].tones, (std::vector<Tone>{{0, 96, 60}, {96, 192, 62}})) << c.name;
  }
}

}  // namespace
}  // namespace fw::import
