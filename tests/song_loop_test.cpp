// The song menu's loop of bars: which stretches of a song are bars, the dialog that picks them with
// the notes of each bar shown as its number is typed, and continuous play of a loop that sounds
// nothing.

#include "practice/song_loop.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "headless_fixture.h"
#include "music/song_sections.h"

namespace fw {
namespace {

Song songOf(const std::vector<SongSlot>& slots) {
  Song song;
  for (std::size_t i = 0; i < slots.size(); ++i) song.slots[i + 1] = slots[i];
  return song;
}

const SongSlot kSep{songCode::separator, 0};
const SongSlot kEnd{songCode::end, 0};
const SongSlot kNote{9, 4};
const SongSlot kRest{songCode::rest, 4};
const SongSlot kRepeatToOne{songCode::repeat, 1};
const SongSlot kCounter{0, 1};

TEST(SongBars, OnlyAStretchThatHoldsANoteIsABar) {
  struct Case {
    const char* name;
    Song song;
    std::vector<SlotRange> bars;
  } cases[] = {
      {"the repeat and the end after the last separator",
       songOf({kNote, kSep, kNote, kSep, kRepeatToOne, kCounter, kEnd}),
       {{1, 2}, {3, 4}}},
      {"two repeats closing the song, one inside the other",
       songOf({kNote, kSep, kRepeatToOne, kCounter, kNote, kSep, kRepeatToOne, kCounter, kRepeatToOne,
               kCounter, kEnd}),
       {{1, 2}, {3, 6}}},
      {"a stretch of rests and a repeat takes no number",
       songOf({kNote, kSep, kRest, kRepeatToOne, kCounter, kRest, kSep, kNote, kEnd}),
       {{1, 2}, {8, 9}}},
      {"two separators in a row", songOf({kNote, kSep, kSep, kNote, kEnd}), {{1, 2}, {4, 5}}},
      {"a separator first", songOf({kSep, kNote, kEnd}), {{2, 3}}},
      {"a note of no length sounds nothing", songOf({{9, 0}, kSep, kNote, kEnd}), {{3, 4}}},
      {"a rest before the note", songOf({kRest, kNote, kSep, kNote, kEnd}), {{1, 3}, {4, 5}}},
      {"no note at all", songOf({kRest, kSep, kRepeatToOne, kCounter, kEnd}), {}},
      {"the end at once", songOf({kEnd}), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<SlotRange> bars = songBars(c.song);
    ASSERT_EQ(bars.size(), c.bars.size());
    for (std::size_t i = 0; i < bars.size(); ++i) {
      EXPECT_EQ(bars[i].first, c.bars[i].first) << "bar " << i + 1;
      EXPECT_EQ(bars[i].end, c.bars[i].end) << "bar " << i + 1;
    }
    EXPECT_EQ(countBars(c.song), static_cast<int>(c.bars.size()));
  }
}

TEST(SongBars, ASectionRunsFromItsFirstBarToTheEndOfItsLastAndAlwaysHoldsANote) {
  // Bars 1 and 2 with a stretch of a rest between them, then the repeat and the end.
  const Song song = songOf({kNote, kSep, kRest, kSep, {11, 4}, kSep, kRepeatToOne, kCounter, kEnd});
  struct Case {
    int first, last;
    SlotRange range;
  } cases[] = {
      {1, 1, {1, 2}}, {2, 2, {5, 6}}, {1, 2, {1, 6}},  // the rest's stretch lies inside
      {0, 1, {}},     {0, 0, {}},     {2, 3, {}},     {3, 3, {}}, {2, 1, {}},
  };
  for (const Case& c : cases) {
    const SlotRange range = barSlots(song, c.first, c.last);
    EXPECT_EQ(range.first, c.range.first) << c.first << " to " << c.last;
    EXPECT_EQ(range.end, c.range.end) << c.first << " to " << c.last;
    if (!range.empty()) {
      EXPECT_FALSE(notesIn(song, range).empty()) << c.first << " to " << c.last;
    }
  }
  // The notes of a bar, its repeat's counter (whose code is a pass count) left out.
  const Song repeated = songOf({kRepeatToOne, {0, 3}, kNote, {13, 2}, kSep, kNote, kEnd});
  EXPECT_EQ(notesIn(repeated, barSlots(repeated, 1, 1)), (std::vector<SongSlot>{kNote, {13, 2}}));
}

std::string bundledSongs() {
  std::ifstream in(std::string(FRETWISE_SOURCE_DIR) + "/data/fretw.sng", std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::span<const FixtureFile> withBundledSongs() {
  static const std::string contents = bundledSongs();
  static const FixtureFile files[] = {kQuietSetupFile, {"fretw.sng", contents}};
  return files;
}

// The bundled songs' bars are their phrases, as data/songs.md writes them with "/"; the repeats
// that close four of them make no bar of their own.
TEST(SongBars, TheBundledSongsHaveTheirPhrasesForBars) {
  HeadlessRun run("12:00:00", withBundledSongs());
  run.startAtMainMenu();
  run.host.then([&] {
    const int bars[] = {4, 5, 4, 5, 4, 4, 4, 7, 8, 2};
    for (std::size_t number = 0; number < 10; ++number) {
      const Song& song = run.program.songTable.songs[number];
      ASSERT_TRUE(song.present);
      EXPECT_EQ(countBars(song), bars[number]) << song.name;
    }
  });
  EXPECT_EQ(run.run().reason, ProgramEnd::Reason::scriptEnded);
}

TEST(SongLoopDialog, ABarsNotesAreShownInTheRoomThereIs) {
  const std::vector<std::string> none;
  const std::vector<std::string> three = {"E4", "E4", "C#4"};
  const std::vector<std::string> phrase = {"A3", "C4", "D4", "E4", "F4", "E4", "D4", "E3"};
  const std::vector<std::string> sharps = {"F#4", "G#4", "A#4", "C#5", "D#5", "E3"};
  EXPECT_EQ(barPreview(none, 15), "no note heard");
  EXPECT_EQ(barPreview(three, 15), "E4 E4 C#4");
  EXPECT_EQ(barPreview(phrase, 15), "A3 C4 D4 E4..E3");
  EXPECT_EQ(barPreview(sharps, 15), "F#4 G#4 A#4..E3");
  EXPECT_EQ(barPreview(phrase, 6), "A3..E3");
  EXPECT_EQ(barPreview({"F#4", "G#4"}, 6), "F#4") << "no name cut short: a cut G#4 would read G#";
}

struct LoopDialogRun : HeadlessRun {
  LoopDialogRun() : HeadlessRun("12:00:00", withBundledSongs()) { startAtMainMenu(); }
  // The song menu with song `number` selected.
  void songMenuWith(int number) {
    host.then([this, number] { program.settings.songNumber = number; });
    script("key p\n");
  }
  // The cells of a row, the field's block as the full block's character.
  std::string cells(int row, int column, int count) const {
    std::string text;
    for (int i = 0; i < count; ++i) text += screenCellText(program.screen, row, column + i);
    return text;
  }
  std::string preview(int row) const { return cells(row, 42, 15); }
  std::string field(int row) const { return cells(row, 37, 4); }
};

TEST(SongLoopDialog, OdeToJoyOffersItsFourPhrasesAndShowsEachAsItsNumberIsTyped) {
  LoopDialogRun run;
  run.songMenuWith(0);
  run.script("key b\n");
  run.host.then([&] {
    EXPECT_EQ(run.text(13, 26, 14), "Bars: 1 to 4  ");
    EXPECT_EQ(run.field(15), "\u2588   ");
    EXPECT_EQ(run.preview(15), std::string(15, ' ')) << "nothing typed, nothing shown";
  });
  run.script("type 3\n");
  run.host.then([&] { EXPECT_EQ(run.preview(15), "A3 A3 B3 G3..D3"); });
  run.script("key bs\ntype 2\n");
  run.host.then([&] { EXPECT_EQ(run.preview(15), "B3 B3 C4 D4..G3"); });
  run.script("type 0\n");
  run.host.then([&] { EXPECT_EQ(run.preview(15), "no such bar    "); });
  run.script("key bs\nkey enter\n");
  run.host.then([&] {
    EXPECT_EQ(run.field(15), "2   ") << "the block wiped";
    EXPECT_EQ(run.preview(15), "B3 B3 C4 D4..G3") << "it stays while the last bar is typed";
  });
  run.script("type 1\n");
  run.host.then([&] { EXPECT_EQ(run.preview(16), "no such bar    ") << "before the first bar"; });
  run.script("key bs\ntype 4\n");
  run.host.then([&] { EXPECT_EQ(run.preview(16), "B3 B3 C4 D4..G3"); });
  run.script("key enter\n");
  run.host.then([&] {
    EXPECT_EQ(run.program.loop, (LoopSection{2, 4, 0}));
    EXPECT_EQ(run.text(10, 30, 24), " b --> Loop bars: 2 to 4");
  });
  // Offered again with the loop's bars, each shown at once; the keyshift moves the names.
  run.host.then([&] { run.program.settings.keyshift = 2; });
  run.script("key b\n");
  run.host.then([&] {
    EXPECT_EQ(run.field(15), "2\u2588  ");
    EXPECT_EQ(run.preview(15), "C#4 C#4 D4..A3 ");
  });
  run.script("key esc\n");
  run.host.then([&] { EXPECT_EQ(run.program.loop, (LoopSection{2, 4, 0})) << "Escape changes nothing"; });
  EXPECT_EQ(run.run().reason, ProgramEnd::Reason::scriptEnded);
}

// The stretch after the last separator of the bundled songs that end on a repeat holds no note: it
// is refused like bar 0 and any other bar a song lacks, and continuous play stays the whole song.
TEST(SongLoopDialog, RefusesAStretchWithoutANoteAndBarsTheSongLacks) {
  struct Case {
    int song;
    const char* typed;  // the keys up to the refusal
    const char* message;
  } cases[] = {
      {0, "5\r", "No such bars: 1 to 4"},    {2, "5\r", "No such bars: 1 to 4"},
      {8, "9\r", "No such bars: 1 to 8"},    {9, "3\r", "No such bars: 1 to 2"},
      {0, "0\r", "No such bars: 1 to 4"},    {0, "4\r5\r", "No such bars: 1 to 4"},
      {0, "3\r2\r", "No such bars: 1 to 4"}, {0, "3\r\r", "No such bars: 1 to 4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.song) + " " + c.typed);
    LoopDialogRun run;
    run.songMenuWith(c.song);
    run.host.pressKeys({"b"});
    for (const char key : std::string(c.typed)) run.host.pressKeys({std::string(1, key)});
    run.host.then([&] {
      EXPECT_EQ(run.text(18, 26, 32), c.message + std::string(32 - std::string(c.message).size(), ' '));
      EXPECT_EQ(run.text(20, 24, 30), "    hit any key to continue...");
    });
    run.script("key x\n");
    run.host.then([&] {
      EXPECT_FALSE(run.program.loop.onFor(c.song));
      EXPECT_EQ(run.text(10, 30, 21), " b --> Loop bars: all");
    });
    // The bar typed and refused (5 of Ode to Joy spun without a sound) is not played: play is
    // the whole song, its notes heard from its first bar.
    run.script("key p\nwait 1\nkey e\n");
    run.run();
    EXPECT_LT(run.heard([](std::string_view m) { return m.starts_with("t"); }).size(), 20u);
    EXPECT_FALSE(run.heard([](std::string_view m) { return m.starts_with("mlo"); }).empty());
  }
}

TEST(SongLoopDialog, ASongWithoutANoteHasNoBarsToOffer) {
  static constexpr FixtureFile kRestsOnly{
      "fretw.sng",
      "\"Rests\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n"
      "0,-8,0\r\n1,-4,4\r\n3,-4,4\r\n4,-1,0\r\n"};
  const FixtureFile files[] = {kQuietSetupFile, kRestsOnly};
  HeadlessRun run("12:00:00", files);
  run.startAtMainMenu();
  run.script("key p\nkey b\n");
  run.host.then([&] {
    EXPECT_EQ(run.text(12, 26, 29), "The song has no notes to loop");
    EXPECT_EQ(run.text(20, 24, 30), "    hit any key to continue...");
  });
  run.script("key x\n");
  run.host.then([&] { EXPECT_EQ(run.text(10, 30, 21), " b --> Loop bars: all"); });
  EXPECT_EQ(run.run().reason, ProgramEnd::Reason::scriptEnded);
}

// Song 0 of a hand-written file: bar 1 a rest of no length and a note low enough for a capo to
// pass over, inside a repeat; a stretch of rests in a repeat of their own, which is no bar; bar 2
// a C.
constexpr FixtureFile kQuietBars{
    "fretw.sng",
    "\"Quiet bars\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n"
    "0,-8,0\r\n1,-4,0\r\n2,3,4\r\n3,-7,1\r\n4,0,1\r\n"
    "6,-4,4\r\n7,-7,6\r\n8,0,1\r\n"
    "10,9,4\r\n11,-1,0\r\n"};
const FixtureFile kQuietBarFiles[] = {kQuietSetupFile, kQuietBars};

// Continuous play of a loop: a loop that cannot sound (its one note below the capo) is not gone
// round, play waits as at the end of a song; the stretch of rests is no bar to loop.
TEST(SongLoopPlay, ALoopNeverGoesRoundWithoutSounding) {
  struct Case {
    const char* name;
    const char* typed;
    int capo;
    bool trainer;
    std::size_t leastNotes;  // 0: none heard, and one pass and no more
  } cases[] = {
      {"bar 1 with its note below the capo", "1\r1\r", 5, false, 0},
      {"bar 1 with its note below the capo, with the speed trainer", "1\r1\r", 5, true, 0},
      {"bar 1 with its note in reach", "1\r1\r", 0, false, 2},
      {"bar 2, the C after the rests", "2\r2\r", 5, false, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessRun run("12:00:00", kQuietBarFiles);
    run.startAtMainMenu();
    run.host.then([&] {
      run.program.settings.capo = c.capo;
      run.program.settings.trainer = {c.trainer, 100, 10, 140};
    });
    run.script("key p\nkey b\n");
    run.host.then([&] { EXPECT_EQ(run.text(13, 26, 12), "Bars: 1 to 2"); });
    for (const char key : std::string(c.typed)) run.host.pressKeys({std::string(1, key)});
    run.script("key p\nwait 1.5\nkey e\n");
    run.host.then([&] { EXPECT_EQ(run.text(13, 30, 18), "Current Selection:") << "e leaves the player"; });
    EXPECT_EQ(run.run().reason, ProgramEnd::Reason::scriptEnded);
    const auto tempos = run.heard([](std::string_view m) { return m.starts_with("t"); });
    const auto notes = run.heard([](std::string_view m) { return m.starts_with("mlo"); });
    if (c.leastNotes == 0) {
      EXPECT_LE(tempos.size(), 6u) << "one pass of the loop's slots";
      EXPECT_TRUE(notes.empty());
    } else {
      EXPECT_GE(notes.size(), c.leastNotes);
    }
  }
}

}  // namespace
}  // namespace fw
