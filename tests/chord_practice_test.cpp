#include "practice/chord_practice.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "headless_fixture.h"
#include "music/chord_display.h"
#include "platform/keys.h"
#include "practice/chord_listen.h"
#include "support/strum_signal.h"

namespace fw {
namespace {

bool isStrum(std::string_view macro) {
  return macro.starts_with("t250 ml");
}

// A run at the chord menu, without a capo, so the chords are the table's open shapes.
void toChordMenu(HeadlessRun& run) {
  run.startAtMainMenu();
  run.host.then([&run] { run.program.settings.capo = 0; });
  run.host.pressKeys({"c"});
}

TEST(ChordPractice, TheMainMenuLineOpensItsMenuWhoseKeysStepTheRootAndTheType) {
  HeadlessRun run;
  run.startAtMainMenu();
  bool checked = false;
  run.host.then([&] {
    EXPECT_EQ(run.text(20, 30, 22), " c --> Chord Practice ");
    EXPECT_EQ(run.text(21, 30, 22), " f --> Fretboard Quiz ");
  });
  run.host.pressKeys({"c"});
  run.host.then([&] {
    EXPECT_EQ(run.text(11, 30, 17), "   Chord Practice");
    EXPECT_EQ(run.text(13, 30, 20), " r --> Root   C     ");
    EXPECT_EQ(run.text(14, 30, 20), " t --> Type   major ");
  });
  run.host.pressKeys({"r", "r", "t", "t", "t"});
  run.host.then([&] {
    EXPECT_EQ(run.text(13, 30, 20), " r --> Root   D     ");
    EXPECT_EQ(run.text(14, 30, 27), " t --> Type   minor seventh");
  });
  // Escape leaves, as "e" does.
  run.host.pressKeys({keys::escape});
  run.host.then([&] {
    EXPECT_EQ(run.text(20, 30, 22), " c --> Chord Practice ");
    checked = true;
  });
  run.run();
  EXPECT_TRUE(checked);
  EXPECT_TRUE(run.heard().empty()) << "nothing sounds in the menus";
}

TEST(ChordPractice, AChordIsNamedAndStrummedStringByStringThenHeld) {
  HeadlessRun run;
  toChordMenu(run);
  run.host.pressKeys({"c"});
  bool checked = false;
  run.host.then([&] {
    EXPECT_EQ(run.text(3, 40, 20), "Chord: C            ");
    EXPECT_EQ(run.text(4, 40, 20), "Kind:  major        ");
    EXPECT_EQ(run.text(5, 40, 20), "Notes: C E G        ");
    EXPECT_EQ(run.text(6, 40, 20), "Shape: 1 of 2       ");
    EXPECT_EQ(run.text(4, 62, 13), " v:  ->Shape ");
    EXPECT_EQ(run.text(6, 62, 13), " l:  ->Listen");
    EXPECT_EQ(run.text(7, 62, 13), " e:  ->Exit  ");
    checked = true;
  });
  // "s" strums it again; "v" shows and strums the next shape, the A-shape barre at the third fret.
  run.host.pressKeys({"s", "v"});
  run.host.then([&] { EXPECT_EQ(run.text(6, 40, 20), "Shape: 2 of 2       "); });
  run.host.pressKeys({"e"});
  run.host.then([&] { EXPECT_EQ(run.text(11, 30, 17), "   Chord Practice"); });
  run.run();
  EXPECT_TRUE(checked);
  const std::vector<std::string> strums = run.heard(isStrum);
  ASSERT_EQ(strums.size(), 3u);
  const std::string open = "t250 ml o1 c64 o1 e64 o1 g64 o2 c64 o2 e64 o1 c64";
  const std::string barre = "t250 ml o1 c64 o1 g64 o2 c64 o2 e64 o2 g64 o1 c64";
  EXPECT_EQ(strums[0].substr(6, open.size()), open);
  EXPECT_EQ(strums[1].substr(6, open.size()), open);
  EXPECT_EQ(strums[2].substr(6, barre.size()), barre);
  // 15 ms a note for 1.2 s: eighty notes, and the tempo set back.
  const std::string& first = strums[0];
  int notes = 0;
  for (std::size_t at = first.find("64"); at != std::string::npos; at = first.find("64", at + 2)) ++notes;
  EXPECT_EQ(notes, 80) << first;
  EXPECT_TRUE(first.ends_with(" t120 o2")) << first;
}

TEST(ChordPractice, StrumsTakeFifteenMillisecondsANoteAndKeepTheTempoAndOctaveOfWhatFollows) {
  MusicMacro macro;
  const std::vector<Tone> tones = macro.parse(strumString({9, 13, 16}, 150, 3));
  ASSERT_EQ(tones.size(), 80u);
  double total = 0;
  for (const Tone& tone : tones) {
    EXPECT_NEAR(tone.durationSeconds, kStrumNoteSeconds, 1e-9);
    EXPECT_NEAR(tone.soundingSeconds, tone.durationSeconds, 1e-9) << "legato: one unbroken sound";
    total += tone.durationSeconds;
  }
  EXPECT_NEAR(total, kStrumSeconds, 1e-9);
  EXPECT_NEAR(tones[0].frequencyHz, 130.81, 0.01);  // C3, the lowest string first
  EXPECT_NEAR(tones[3].frequencyHz, 130.81, 0.01);  // and round again
  EXPECT_EQ(macro.tempo(), 150);
  EXPECT_EQ(macro.octave(), 3);
}

TEST(ChordPractice, MutedNothingSounds) {
  HeadlessRun run;
  toChordMenu(run);
  run.host.then([&run] { run.program.settings.mute = "Y"; });
  run.host.pressKeys({"c", "s", "v"});
  run.run();
  EXPECT_TRUE(run.heard(isStrum).empty());
}

TEST(ChordPractice, AProgressionStepsOnAndBackInItsKeyAndShowsItsRow) {
  HeadlessRun run;
  toChordMenu(run);
  // G, then the 12-bar blues.
  run.host.pressKeys({"r", "r", "r", "r", "r", "r", "r", "p"});
  run.host.then([&] {
    EXPECT_EQ(run.text(11, 30, 20), "   Progressions in G");
    EXPECT_EQ(run.text(15, 30, 19), " 3 --> 12-bar blues");
  });
  run.host.pressKeys({"3"});
  bool checked = false;
  run.host.then([&] {
    EXPECT_EQ(run.text(3, 40, 10), "Chord: G7 ");
    EXPECT_EQ(run.text(7, 40, 14), "Step:  1 of 12");
    EXPECT_EQ(run.text(9, 40, 17), "12-bar blues in G");
    EXPECT_EQ(run.text(29, 38, 40), "[G7] G7 G7 G7 C7 C7 G7 G7 D7 C7 G7 D7   ");
    // With the drill offered, the seven lines of keys start a row higher.
    EXPECT_EQ(run.text(3, 62, 16), "<sp> ->NextChord");
    checked = true;
  });
  run.host.pressKeys({" ", " ", " ", " "});
  run.host.then([&] {
    EXPECT_EQ(run.text(3, 40, 10), "Chord: C7 ");
    EXPECT_EQ(run.text(29, 38, 40), "G7 G7 G7 G7 [C7] C7 G7 G7 D7 C7 G7 D7   ");
  });
  // Back from the first goes round to the last.
  run.host.pressKeys({"b", "b", "b", "b", "b"});
  run.host.then([&] { EXPECT_EQ(run.text(7, 40, 15), "Step:  12 of 12"); });
  run.host.pressKeys({"e"});
  run.host.then([&] { EXPECT_EQ(run.text(11, 30, 20), "   Progressions in G"); });
  run.run();
  EXPECT_TRUE(checked);
}

TEST(ChordPractice, ATypedLineIsPlayedInOrderAndAWordThatIsNoChordIsNamed) {
  HeadlessRun run;
  toChordMenu(run);
  run.script("key l\ntype G D Em C\nkey enter\n");
  bool checked = false;
  run.host.then([&] {
    EXPECT_EQ(run.text(3, 40, 10), "Chord: G  ");
    EXPECT_EQ(run.text(9, 40, 10), "Your line ");
    EXPECT_EQ(run.text(29, 38, 16), "[G] D Em C      ");
  });
  // Offered again as typed: Enter alone takes it up.
  run.script("key e\nkey l\nkey enter\nkey space\nkey space\n");
  run.host.then([&] { EXPECT_EQ(run.text(3, 40, 10), "Chord: Em "); });
  run.script("key e\nkey l\n");
  for (int i = 0; i < 12; ++i) run.script("key bs\n");
  run.script("type G H Em\nkey enter\n");
  run.host.then([&] {
    EXPECT_EQ(run.text(12, 26, 12), "Not a chord:");
    EXPECT_EQ(run.text(13, 26, 2), "H ");
    checked = true;
  });
  run.run();
  EXPECT_TRUE(checked);
}

TEST(ChordPractice, TheListenedCheckIsGivenTheNotesOfEachStringAndARightStrumMovesOn) {
  // The listened check's place: a stand-in that hears what it is told.
  std::vector<SoundedStrings> targets;
  bool nextRight = false;
  const StrumCheck standInCheck = [&](Program&, const SoundedStrings& target) {
    targets.push_back(target);
    return std::optional<StrumVerdict>(StrumVerdict{nextRight, nextRight ? "Right" : "Heard Am"});
  };
  HeadlessRun run;
  run.host.advance(3600);
  run.program.settings.capo = 0;
  const Chord chords[] = {*chordOfName("C"), *chordOfName("G")};
  run.host.pressKeys({"l"});
  run.host.then([&] {
    EXPECT_EQ(run.text(8, 62, 13), " l:  ->Listen");
    EXPECT_EQ(run.text(24, 38, 10), "Heard Am  ");
    EXPECT_EQ(run.text(3, 40, 9), "Chord: C ");
    nextRight = true;
  });
  run.host.pressKeys({"l"});
  run.host.advance(1);
  run.host.then([&] { EXPECT_EQ(run.text(3, 40, 9), "Chord: G "); });
  run.host.pressKeys({"e"});
  practiseChords(run.program, chords, "", standInCheck);
  ASSERT_EQ(targets.size(), 2u);
  const SoundedStrings c{std::nullopt, 9, 13, 16, 21, 25, std::nullopt};
  EXPECT_EQ(targets[0], c);
}

TEST(ChordPractice, WithoutACheckThereIsNoListenKey) {
  HeadlessRun run;
  run.host.advance(3600);
  run.program.settings.capo = 0;
  const Chord chords[] = {*chordOfName("C")};
  run.host.pressKeys({"l"});
  bool checked = false;
  run.host.then([&] {
    for (int row = 4; row <= 9; ++row) EXPECT_EQ(run.text(row, 62, 13).find("Listen"), std::string::npos);
    EXPECT_EQ(run.text(24, 38, 12), "            ");
    checked = true;
  });
  run.host.pressKeys({"e"});
  practiseChords(run.program, chords, "");
  EXPECT_TRUE(checked);
}

// The check's words for its verdicts: strings counted from the highest, the 1st, on six strings and
// on seven, where the check counts from the lowest, 0.
TEST(ChordListen, VerdictsAreToldInShortWordsWithTheStringAsGuitaristsCountIt) {
  const ChordTarget c6{{std::nullopt, 48, 52, 55, 60, 64}};
  const ChordTarget c7{{std::nullopt, std::nullopt, 48, 52, 55, 60, 64}};
  const ChordTarget empty6{
      {std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt}};
  struct Case {
    const ChordTarget& target;
    bool right;
    HeardChord heard;
    std::optional<int> offString, offNote;
    int fretsOff;
    std::string told;
  };
  const Case cases[] = {
      {c6, true, {0, {0, 4, 7}}, {}, {}, 0, "Right"},
      // A hint only: the strum stays right.
      {c6, true, {0, {0, 4, 7}}, 4, 59, -1, "Right; 2nd a fret low"},
      {c7, true, {0, {0, 4, 7}}, 2, 49, 1, "Right; 5th a fret high"},
      {c6, false, {9, {0, 3, 7}}, 1, 45, 0, "Heard Am; A on 5th string"},
      {c7, false, {9, {0, 3, 7}}, 2, 45, 0, "Heard Am; A on 5th string"},
      {c7, false, {9, {0, 3, 7}}, 6, 69, 0, "Heard Am; A on 1st string"},
      {c6, false, {0, {0, 4, 7, 10}}, 3, 58, 0, "Heard C7; A# on 3rd string"},
      {c6, false, {1, {0, 4, 7}}, 1, 49, 1, "Heard C#; 5th a fret high"},
      {c6, false, {6, {0, 2, 4, 7, 10}}, {}, {}, 0, "Heard F#9"},
      {c6, false, {11, {0, 4, 7, 11}}, 0, 47, 0, "Heard Bmaj7; B on 6th string"},
      // The chord's own notes, one too weak: naming the chord shown would read as right.
      {c6, false, {0, {0, 4, 7}}, {}, {}, 0, "Notes missing"},
      {empty6, false, {0, {}}, {}, {}, 0, "No chord heard"},
  };
  for (const Case& c : cases) {
    ChordVerdict verdict;
    verdict.right = c.right;
    verdict.heard = c.heard;
    verdict.offString = c.offString;
    verdict.offNote = c.offNote;
    verdict.fretsOff = c.fretsOff;
    const StrumVerdict told = verdictWords(verdict, c.target);
    EXPECT_EQ(told.told, c.told);
    EXPECT_EQ(told.right, c.right);
    // Two lines of the chord screen, left of the note column.
    const std::size_t apart = told.told.find("; ");
    EXPECT_LE(told.told.substr(0, apart).size(), 16u);
    if (apart != std::string::npos) {
      EXPECT_LE(told.told.size() - apart - 2, 16u);
    }
  }
}

TEST(ChordListen, TheTargetIsEachStringsMidiKeyOnlyForTheInstrumentsStrings) {
  Settings seven;
  seven.tuning = "Seven-string";
  const Instrument instrument = instrumentOf(seven);
  ASSERT_EQ(instrument.stringCount, 7);
  const SoundedStrings sounded{std::nullopt, std::nullopt, 9, 13, 16, 21, 25};
  const ChordTarget target = chordTargetOf(sounded, instrument);
  const std::vector<std::optional<int>> keys{std::nullopt, std::nullopt, 48, 52, 55, 60, 64};
  EXPECT_EQ(target.stringNotes, keys);
  const ChordTarget six =
      chordTargetOf({std::nullopt, 9, 13, 16, 21, 25, std::nullopt}, instrumentOf(Settings{}));
  EXPECT_EQ(six.stringNotes.size(), 6u);
}

const StrumNotes kCStrum{std::nullopt, 48, 52, 55, 60, 64};
const StrumNotes kAmStrum{std::nullopt, 45, 52, 57, 60, 64};

// The typed line "C G" from the main menu, its C shown, and "l" pressed while the program still
// strums it (it is taken when the strum is over, 1.2 s on); the room heard from then on, and the
// guitar strummed 2 s after the line was entered.
void listenToLine(HeadlessRun& run, const StrumNotes& played) {
  toChordMenu(run);
  run.script("key l\ntype C G\nkey enter\n");
  run.host.then([&run, played] { run.host.feedInput(strumInRoom(played, 2.0)); });
  run.host.pressKeys({"l"});
}

TEST(ChordListen, FromTheMainMenuARightStrumSaysRightAndMovesOn) {
  HeadlessRun run;
  listenToLine(run, kCStrum);
  bool listening = false, checked = false;
  run.host.advance(1.6);
  run.host.then([&] {
    EXPECT_EQ(run.text(7, 62, 13), " l:  ->Listen") << "seven lines of keys, a row higher";
    EXPECT_EQ(run.text(24, 38, 12), "Listening...");
    EXPECT_EQ(run.text(28, 39, 5), "Input") << "the level bar while it listens";
    listening = true;
  });
  // The verdict comes a quarter of a second after the strum, and stays half a second.
  run.host.advance(0.7);
  run.host.then([&] {
    EXPECT_EQ(run.text(24, 38, 10), "Right     ");
    EXPECT_EQ(run.text(3, 40, 9), "Chord: C ");
  });
  run.host.advance(0.7);
  run.host.then([&] {
    EXPECT_EQ(run.text(3, 40, 9), "Chord: G ");
    EXPECT_EQ(run.text(24, 38, 10), "          ");
    EXPECT_EQ(run.text(28, 39, 5), "     ") << "the level bar goes with the listening";
    checked = true;
  });
  run.host.pressKeys({"e", "e"});
  run.run();
  EXPECT_TRUE(listening);
  EXPECT_TRUE(checked);
}

// Where the program's own strum reaches past its end through the device (a round trip here), the
// room's noise comes back after the silence in its place: no strum.
TEST(ChordListen, TheRoomComingBackAfterTheProgramsOwnStrumIsNoStrum) {
  HeadlessRun run;
  run.host.loopBack = true;
  run.host.inputDelaySeconds = 0.15;
  toChordMenu(run);
  run.host.pressKeys({"c"});
  run.host.then([&run] { run.host.feedInput(roomNoise(5, -60, 3)); });
  run.host.pressKeys({"l"});
  run.host.advance(3);
  bool checked = false;
  run.host.then([&] {
    EXPECT_EQ(run.text(24, 38, 14), "Listening...  ");
    checked = true;
  });
  run.host.pressKeys({"e"});
  run.run();
  EXPECT_TRUE(checked);
}

TEST(ChordListen, AWrongStrumNamesTheChordHeardAndStays) {
  HeadlessRun run;
  listenToLine(run, kAmStrum);
  bool checked = false;
  run.host.advance(3);
  run.host.then([&] {
    EXPECT_EQ(run.text(24, 38, 16), "Heard Am        ");
    EXPECT_EQ(run.text(25, 38, 16), "A on 5th string ");
    EXPECT_EQ(run.text(3, 40, 9), "Chord: C ");
    checked = true;
  });
  run.host.pressKeys({"e", "e"});
  run.run();
  EXPECT_TRUE(checked);
}

// On a deep staff (DADGAD's low D) the ledger lines reach below the clef and the frame down past the
// level bar: the verdict is the only change to the screen once a strum is judged.
TEST(ChordListen, AfterAVerdictOnlyItsLinesDifferFromTheChordScreen) {
  HeadlessRun run;
  run.startAtMainMenu();
  run.host.then([&run] { run.program.settings.tuning = "DADGAD", run.program.settings.capo = 0; });
  run.script("key c\nkey r\nkey r\nkey c\n");
  auto shown = std::make_unique<Screen::Pixels>();
  run.host.then([&] {
    *shown = run.program.screen.pixels();
    run.host.feedInput(strumInRoom({50, 57, 62, 67, 71, 74}, 2.0));
  });
  run.host.pressKeys({"l"});
  run.host.advance(3);
  bool checked = false;
  run.host.then([&] {
    EXPECT_EQ(run.text(24, 38, 6), "Heard ");
    const Screen::Pixels& now = run.program.screen.pixels();
    int differ = 0;
    for (int y = 0; y < kScreenHeight; ++y)
      for (int x = 0; x < kScreenWidth; ++x) {
        const bool verdictCell = y >= 23 * 16 && y < 25 * 16 && x >= 37 * 8 && x < 53 * 8;
        const auto at = static_cast<std::size_t>(y * kScreenWidth + x);
        if (!verdictCell && now[at] != (*shown)[at]) ++differ;
      }
    EXPECT_EQ(differ, 0);
    checked = true;
  });
  run.host.pressKeys({"e"});
  run.run();
  EXPECT_TRUE(checked);
}

TEST(ChordListen, EOrEscapeLeavesTheListeningAndTheChordScreen) {
  for (const std::string& key : {std::string("e"), std::string(keys::escape)}) {
    SCOPED_TRACE(key);
    HeadlessRun run;
    toChordMenu(run);
    run.host.pressKeys({"c", "l"});
    run.host.advance(0.5);
    run.host.pressKeys({key});
    bool checked = false;
    run.host.then([&] {
      EXPECT_EQ(run.text(11, 30, 17), "   Chord Practice");
      checked = true;
    });
    run.run();
    EXPECT_TRUE(checked);
  }
}

TEST(ChordListen, WithoutAnInputDeviceItSaysSo) {
  HeadlessRun run;
  run.host.hasCaptureDevice = false;
  toChordMenu(run);
  run.host.pressKeys({"c", "l"});
  run.host.advance(1.6);
  bool checked = false;
  run.host.then([&] {
    EXPECT_EQ(run.text(24, 38, 12), "Listening...");
    EXPECT_EQ(run.text(25, 38, 16), "No input device ");
    checked = true;
  });
  run.host.pressKeys({"e"});
  run.host.then([&] { EXPECT_EQ(run.text(11, 30, 17), "   Chord Practice"); });
  run.run();
  EXPECT_TRUE(checked);
}

}  // namespace
}  // namespace fw
