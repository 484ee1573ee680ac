// The pure steps of an import: a melody to song slots, a score's bars to their playing order, a
// title to what the song screens show.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "musicxml_reader.h"
#include "playing_order.h"
#include "song_file_update.h"
#include "song_slots.h"

namespace fw::import {
namespace {

// Keys of the notes used below, and their note numbers on the neck.
constexpr int C4 = 60, D4 = 62, E4 = 64, G4 = 67, C5 = 72, E5 = 76;

// Slots as "code,value" words; a separator is "|", the end mark "end".
std::string slotText(const std::vector<SongSlot>& slots) {
  std::string text;
  for (const SongSlot& slot : slots) {
    if (!text.empty()) text += ' ';
    if (slot.code == songCode::separator) {
      text += '|';
    } else if (slot.code == songCode::end) {
      text += "end";
    } else {
      text += std::to_string(slot.code) + "," + std::to_string(static_cast<int>(slot.value));
    }
  }
  return text;
}

// A melody in sixteenths (four ticks a quarter), with a bar line every `barLength` up to `until`.
Melody melodyOf(std::vector<Tone> tones, int barLength = 16, int until = 64,
                std::vector<RepeatSpan> repeats = {}) {
  Melody melody;
  melody.ticksPerQuarter = 4;
  melody.tones = std::move(tones);
  for (int bar = 0; bar <= until; bar += barLength) melody.barLines.push_back(bar);
  melody.repeats = std::move(repeats);
  return melody;
}

TEST(SongSlots, NotesRestsBarsAndRepeats) {
  struct Case {
    const char* name;
    Melody melody;
    ConversionOptions options;
    std::string slots;
    int octaveShift = 0;
  } cases[] = {
      {"a dotted quarter, an eighth, a half; a bar line between notes",
       melodyOf({{0, 6, C4}, {6, 8, D4}, {8, 16, E4}, {16, 32, C4}}),
       {},
       "21,6 23,2 25,8 | 21,16 end"},
      {"a gap is a rest, cut at the bar line it spans",
       melodyOf({{0, 8, C4}, {20, 32, D4}}),
       {},
       "21,8 -4,8 | -4,4 23,12 end"},
      {"a note held over a bar line is one note, with no separator inside it",
       melodyOf({{0, 8, C4}, {8, 28, E4}, {28, 32, D4}}),
       {},
       "21,8 25,20 23,4 end"},
      {"without bars no separators", melodyOf({{0, 16, C4}, {16, 32, D4}}), {false, {}}, "21,16 23,16 end"},
      {"silent bars before the first note are left out, the rest in its bar is kept",
       melodyOf({{36, 40, C4}}),
       {},
       "-4,4 21,4 end"},
      {"of a chord the top note; a note still sounding is cut by the next",
       melodyOf({{0, 8, C4}, {0, 8, G4}, {0, 8, E4}, {4, 12, C5}}),
       {},
       "28,4 33,8 end"},
      {"a repeated stretch goes back to its bar line's separator and keeps its closing rest",
       melodyOf({{0, 16, C4}, {16, 24, D4}, {32, 48, E4}}, 16, 64, {{16, 32, 3}}),
       {},
       "21,16 | 23,8 -4,8 -7,2 0,2 | 25,16 end"},
      {"a repeat from the start goes back to slot 1",
       melodyOf({{0, 4, C4}, {4, 8, D4}}, 16, 64, {{0, 8, 2}}),
       {},
       "21,4 23,4 -7,1 0,1 end"},
      {"stretches repeated inside each other close inner first",
       melodyOf({{0, 4, C4}, {4, 8, D4}}, 16, 64, {{0, 8, 2}, {4, 8, 2}}),
       {false, {}},
       "21,4 23,4 -7,2 0,1 -7,1 0,1 end"},
      {"a melody above the neck moves down to the nearest octave that fits",
       melodyOf({{0, 4, C5 + 12}, {4, 8, E5}}),
       {},
       "33,4 25,4 end",
       -1},
      {"a melody below the neck moves up", melodyOf({{0, 4, 28}}), {}, "1,4 end", 1},
      {"an octave asked for", melodyOf({{0, 4, C4}}), {true, 1}, "33,4 end", 1},
      {"a transposition, then the octave that fits",
       melodyOf({{0, 4, 50}, {4, 8, 81}}),
       {true, {}, 2},
       "1,4 32,4 end",
       -1},
      {"a rest longer than a slot sounds takes several slots",
       melodyOf({{0, 4, C4}, {600, 604, D4}}, 1000, 0),
       {false, {}},
       "21,4 -4,256 -4,256 -4,84 23,4 end"},
      {"a note longer than a slot sounds is held that long, then silence",
       melodyOf({{0, 600, C4}, {600, 604, D4}}, 1000, 0),
       {false, {}},
       "21,256 -4,256 -4,88 23,4 end"},
  };
  for (const Case& c : cases) {
    const Conversion conversion = convertToSong(c.melody, c.options);
    EXPECT_EQ(conversion.refusal, "") << c.name;
    EXPECT_EQ(slotText(conversion.slots), c.slots) << c.name;
    EXPECT_EQ(conversion.octaveShift, c.octaveShift) << c.name;
  }
}

TEST(SongSlots, PlayedTimingIsRoundedToTheNearestSixteenth) {
  // 96 ticks a quarter, played by hand: a chord strummed a few ticks apart, notes a little off.
  Melody melody;
  melody.ticksPerQuarter = 96;
  melody.barLines = {0, 384};
  melody.tones = {{0, 90, E4}, {95, 190, C4}, {98, 190, G4}, {190, 380, D4}};
  const Conversion conversion = convertToSong(melody, {});
  EXPECT_EQ(slotText(conversion.slots), "25,4 28,4 23,8 end");
}

// A piano score: the right hand on the upper staff, the left hand on the lower one, each in a voice
// of its own, the left hand written after a <backup> to the measure's start. The melody at a moment
// is its top note: a bass note that starts while the right hand holds a higher one is accompaniment,
// whether it starts on a beat of its own or together with a right-hand note; where the right hand
// rests, the left hand's top note is the melody.
TEST(SongSlots, APianoScoresMelodyIsItsTopNoteWhereverTheHandsMeet) {
  // Two divisions a quarter: an eighth is 1.
  const auto note = [](const char* step, int octave, int duration, int voice, int staff,
                       const char* more = "") {
    return std::string("<note><pitch><step>") + step + "</step><octave>" + std::to_string(octave) +
           "</octave></pitch><duration>" + std::to_string(duration) + "</duration>" + more + "<voice>" +
           std::to_string(voice) + "</voice><staff>" + std::to_string(staff) + "</staff></note>\n";
  };
  const auto rest = [](int duration, int voice, int staff) {
    return "<note><rest/><duration>" + std::to_string(duration) + "</duration><voice>" +
           std::to_string(voice) + "</voice><staff>" + std::to_string(staff) + "</staff></note>\n";
  };
  const std::string backup = "<backup><duration>8</duration></backup>\n";
  const std::string score =
      "<?xml version=\"1.0\"?>\n<score-partwise>\n<part-list><score-part "
      "id=\"P1\"><part-name>Piano</part-name>"
      "</score-part></part-list>\n<part id=\"P1\">\n<measure number=\"1\">\n"
      "<attributes><divisions>2</divisions><time><beats>4</beats><beat-type>4</beat-type></time>"
      "<staves>2</staves></attributes>\n" +
      // Right hand: C5 over A4, B4, then G4 struck an eighth early and held, tied into a half note.
      note("C", 5, 2, 1, 1) + note("A", 4, 2, 1, 1, "<chord/>") + note("B", 4, 1, 1, 1) +
      note("G", 4, 1, 1, 1, "<tie type=\"start\"/>") + note("G", 4, 4, 1, 1, "<tie type=\"stop\"/>") +
      backup +
      // Left hand: C3 with the C5, then G2, E3, G2 on the beats, under the B4 and the held G4.
      note("C", 3, 2, 5, 2) + note("G", 2, 2, 5, 2) + note("E", 3, 2, 5, 2) + note("G", 2, 2, 5, 2) +
      "</measure>\n<measure number=\"2\">\n" +
      // The right hand rests for a half, then plays E4; the left hand's D3 and C3 sound alone, then
      // under the E4.
      rest(4, 1, 1) + note("E", 4, 4, 1, 1) + backup + note("D", 3, 2, 5, 2) + note("C", 3, 4, 5, 2) +
      note("G", 2, 2, 5, 2) + "</measure>\n</part>\n</score-partwise>\n";
  const Score read = readMusicXml(score);
  ASSERT_EQ(read.melodies.size(), 1u);
  const Conversion conversion = convertToSong(read.melodies[0], {});
  EXPECT_EQ(conversion.refusal, "");
  // C5 B4 G4 held to the bar line | D3 C3 (cut where the right hand comes in) E4 to the end.
  EXPECT_EQ(slotText(conversion.slots), "33,4 32,2 28,10 | 11,4 9,4 25,8 end");
}

TEST(SongSlots, MelodiesASongCannotHoldAreRefused) {
  std::vector<Tone> many;
  for (int i = 0; i < 995; ++i) many.push_back({i, i + 1, C4});
  struct Case {
    const char* name;
    Melody melody;
    ConversionOptions options;
    std::string refusal;
  } cases[] = {
      {"no notes", melodyOf({}), {}, "it holds no notes"},
      {"more than three octaves",
       melodyOf({{0, 4, 39}, {4, 8, 77}}),
       {},
       "its notes run from D#2 to F5, 38 semitones: wider than the neck's three octaves (E2 to E5, 36 "
       "semitones)"},
      // D3 an octave down is below E2, A5 at its pitch above E5.
      {"within three octaves, but no whole-octave move fits",
       melodyOf({{0, 4, 50}, {4, 8, 81}}),
       {},
       "its notes run from D3 to A5 (31 semitones, within the neck's 36), but no move by whole octaves puts "
       "them all on the neck (E2 to E5): --transpose 2 fits"},
      {"the transposition named counts from the melody as written",
       melodyOf({{0, 4, 50}, {4, 8, 81}}),
       {true, {}, 1},
       "its notes run from D#3 to A#5 (31 semitones, within the neck's 36), but no move by whole octaves "
       "puts "
       "them all on the neck (E2 to E5): --transpose 2 fits"},
      {"an octave that leaves the neck",
       melodyOf({{0, 4, C4}}),
       {true, 2},
       "its notes run from C4 to C4; moved by 2 octaves they leave the neck (E2 to E5): --octave -1 or 0 or "
       "1 fits"},
      {"a melody longer than any song",
       melodyOf({{0, 4, C4}, {std::int64_t{1} << 23, (std::int64_t{1} << 23) + 4, D4}}, 16, 0),
       {false, {}},
       "it lasts longer than any song"},
      {"995 notes and the end mark",
       melodyOf(many, 16, 1000),
       {false, {}},
       "it needs 996 slots and a song holds 995"},
  };
  for (const Case& c : cases) {
    const Conversion conversion = convertToSong(c.melody, c.options);
    EXPECT_EQ(conversion.refusal, c.refusal) << c.name;
    EXPECT_TRUE(conversion.slots.empty()) << c.name;
  }
  many.pop_back();
  EXPECT_EQ(convertToSong(melodyOf(many, 16, 1000), {false, {}}).slots.size(), 995u) << "994 notes fit";
}

TEST(PlayingOrder, PlainRepeatsAreKeptAndTheRestIsWrittenOut) {
  const BarSigns plain{};
  BarSigns forward;
  forward.forwardRepeat = true;
  BarSigns backward;
  backward.backwardRepeat = true;
  BarSigns thrice = backward;
  thrice.times = 3;
  BarSigns firstEnding = backward;
  firstEnding.endingStart = {1};
  firstEnding.endingStop = true;
  BarSigns secondEnding;
  secondEnding.endingStart = {2};
  secondEnding.endingStop = true;
  BarSigns fine;
  fine.fine = true;
  BarSigns daCapo;
  daCapo.daCapo = true;
  BarSigns segno;
  segno.segno = "segno";
  BarSigns toCoda;
  toCoda.toCoda = "coda";
  BarSigns dalSegno;
  dalSegno.dalSegno = "segno";
  BarSigns coda;
  coda.coda = "coda";

  struct Case {
    const char* name;
    std::vector<BarSigns> bars;
    std::vector<int> order;
    std::vector<KeptRepeat> repeats;
  } cases[] = {
      {"|: 1 2 :| 3", {forward, backward, plain}, {0, 1, 2}, {{0, 1, 2}}},
      {"1 |: 2 3 :|x3 4", {plain, forward, thrice, plain}, {0, 1, 2, 3}, {{1, 2, 3}}},
      {"a backward repeat alone goes back to the start", {plain, backward, plain}, {0, 1, 2}, {{0, 1, 2}}},
      {"the second repeat goes back to the bar after the first",
       {backward, plain, backward},
       {0, 1, 2},
       {{0, 0, 2}, {1, 2, 2}}},
      {"|: 1 [1. 2 :| [2. 3 4", {forward, firstEnding, secondEnding, plain}, {0, 1, 0, 2, 3}, {}},
      {"1 2 fine 3 D.C.", {plain, fine, daCapo}, {0, 1, 2, 0, 1}, {}},
      {"1 segno 2 to-coda 3 D.S. 4 coda", {plain, segno, toCoda, dalSegno, coda}, {0, 1, 2, 3, 1, 2, 4}, {}},
      {"after the jump the repeat is played once, written out",
       {forward, backward, daCapo},
       {0, 1, 2, 0, 1, 2},
       {{0, 1, 2}}},
      {"after the jump the last ending is played",
       {forward, firstEnding, secondEnding, daCapo},
       {0, 1, 0, 2, 3, 0, 2, 3},
       {}},
  };
  for (const Case& c : cases) {
    const PlayingOrder order = playingOrder(c.bars);
    EXPECT_EQ(order.error, "") << c.name;
    EXPECT_EQ(order.bars, c.order) << c.name;
    EXPECT_EQ(order.repeats, c.repeats) << c.name;
  }
}

TEST(SongTitle, FitsTheScreenAndTheQuotedField) {
  struct Case {
    std::string title;
    std::string fitted;
    std::size_t notes;
  } cases[] = {
      {"Greensleeves", "Greensleeves", 0},
      {"Twenty-one characters", "Twenty-one characters", 0},
      {"Twenty-two characters!", "Twenty-two characters", 1},
      {"F\xC3\xBCr Elise", "F\x81r Elise", 0},  // the screen's own u-umlaut
      {"Say \"when\"", "Say 'when'", 1},
      {"Snow \xE2\x98\x83 man", "Snow ? man", 1},
      {"Line\r\nend", "Lineend", 0},
  };
  for (const Case& c : cases) {
    std::vector<std::string> notes;
    EXPECT_EQ(fittedTitle(c.title, notes), c.fitted) << c.title;
    EXPECT_EQ(notes.size(), c.notes) << c.title;
  }
}

}  // namespace
}  // namespace fw::import

namespace fw::import {
namespace {

TEST(OutOfReach, NamesTheTuningsThatCannotPlayASongsNotesAndWhatPlayDoesWithThem) {
  const auto slots = [](std::vector<int> codes) {
    std::vector<SongSlot> result;
    for (int code : codes) result.push_back({code, 4});
    result.push_back({songCode::end, 0});
    return result;
  };
  struct Case {
    const char* name;
    std::vector<SongSlot> slots;
    std::vector<std::string> lines;
  } cases[] = {
      {"within every tuning's reach", slots({1, 13, 35}), {}},
      {"the top E",
       slots({1, 37, 36}),
       {"1 note above D#5 play as D#5 on a guitar tuned Half step down",
        "2 notes above D5 play as D5 on a guitar tuned Whole step down, Drop C, DADGAD, Open G, Open D"}},
      {"a pass counter is no note", {{1, 4}, {songCode::repeat, 1}, {36, 0}, {songCode::end, 0}}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(outOfReachNotes(c.slots), c.lines) << c.name;
}

}  // namespace
}  // namespace fw::import
