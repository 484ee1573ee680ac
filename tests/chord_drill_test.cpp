#include "practice/chord_drill.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "headless_fixture.h"
#include "music/listen_beat.h"
#include "support/strum_signal.h"

namespace fw {
namespace {

const StrumNotes kG{43, 47, 50, 55, 59, 67};
const StrumNotes kC{std::nullopt, 48, 52, 55, 60, 64};
const StrumNotes kD{std::nullopt, std::nullopt, 50, 57, 62, 66};
const StrumNotes kAm{std::nullopt, 45, 52, 57, 60, 64};

// The report screen's lines, from row 12 on, their blanks at the end taken off.
std::vector<std::string> reportLines(const HeadlessRun& run) {
  std::vector<std::string> out;
  for (int r = 12; r < 18; ++r) {
    std::string text = run.text(r, 26, 32);
    text.erase(text.find_last_not_of(' ') + 1);
    out.push_back(text);
  }
  return out;
}

// "late 12 ms" as +12, "early 5 ms" as -5, "on the beat" as 0, after the label's 18 columns.
double timingOf(const std::string& line) {
  char word[8] = "";
  int ms = 0;
  if (line.substr(18) == "on the beat") return 0;
  EXPECT_EQ(std::sscanf(line.c_str() + 18, "%7s %d ms", word, &ms), 2) << line;
  return std::string(word) == "late" ? ms : -ms;
}

// The line "G C D" drilled at speed 150 (a bar 1.6 s) after a count-in of four beats, through a
// speaker: the chords `played` strummed on the first beat of their bars in a quiet room, the one at
// `lateIndex` `lateMs` late. The report is left on the screen.
void drill(HeadlessRun& run, const std::vector<StrumNotes>& played, int lateIndex = -1, double lateMs = 0) {
  run.startAtMainMenu();
  run.host.then([&run] {
    run.program.settings.capo = 0;
    run.program.settings.countInBeats = 4;
  });
  run.script("key c\nkey l\ntype G C D\nkey enter\n");
  // The drill begins once the chord screen's strum of G is over.
  run.host.advance(1.5);
  run.host.then([&run] {
    EXPECT_EQ(run.text(8, 62, 12), " d:  ->Drill");
    EXPECT_EQ(run.text(9, 62, 11), " e:  ->Exit");
  });
  run.host.pressKeys({"d"});
  run.host.advance(0.05);
  run.host.then([&run, played, lateIndex, lateMs] {
    EXPECT_EQ(run.text(5, 62, 9), " Drilling");
    double firstBeat = -1;
    for (const HeadlessHost::SoundRecord& sound : run.host.sounds())
      if (sound.macro.rfind("t 150 ml o6", 0) == 0) firstBeat = sound.startSeconds + 4 * 0.4;
    ASSERT_GT(firstBeat, 0) << "the count-in";
    std::vector<Strum> all;
    for (std::size_t k = 0; k < played.size(); ++k) {
      Strum strum;
      strum.notes = played[k];
      strum.seed = static_cast<std::uint32_t>(k + 1);
      strum.startSeconds = firstBeat - run.host.now() + 1.6 * static_cast<double>(k) +
                           (static_cast<int>(k) == lateIndex ? lateMs / 1000 : 0);
      all.push_back(strum);
    }
    const double seconds = all.back().startSeconds + 1.5;
    std::vector<float> signal = strums(all, seconds);
    const std::vector<float> room = roomNoise(seconds, -60, 7);
    for (std::size_t i = 0; i < signal.size(); ++i) signal[i] += room[i];
    run.host.feedInput(signal);
  });
  run.host.advance(8);
}

TEST(ChordDrill, ChangesOnTheBeatAreRightWithinAFewMilliseconds) {
  HeadlessRun run;
  drill(run, {kG, kC, kD});
  run.run();
  const std::vector<std::string> lines = reportLines(run);
  EXPECT_EQ(lines[0], "Changes:          3");
  EXPECT_EQ(lines[1], "Right:            3");
  EXPECT_EQ(lines[2], "Wrong:            0");
  EXPECT_NEAR(timingOf(lines[3]), 0, 5) << lines[3];
  EXPECT_NEAR(timingOf(lines[4]), 0, 8) << lines[4];
  // Three changes in two bars of 1.6 s.
  EXPECT_EQ(lines[5], "Changes a minute: 38");
}

TEST(ChordDrill, ALateChangeIsGradedLateAndAWrongChordCountedWrong) {
  {
    SCOPED_TRACE("C 60 ms late");
    HeadlessRun run;
    drill(run, {kG, kC, kD}, 1, 60);
    run.run();
    const std::vector<std::string> lines = reportLines(run);
    EXPECT_EQ(lines[1], "Right:            3");
    EXPECT_NEAR(timingOf(lines[4]), 60, 8) << lines[4];
    EXPECT_NEAR(timingOf(lines[3]), 20, 5) << lines[3];
  }
  {
    SCOPED_TRACE("Am for C");
    HeadlessRun run;
    drill(run, {kG, kAm, kD});
    run.run();
    const std::vector<std::string> lines = reportLines(run);
    EXPECT_EQ(lines[0], "Changes:          3");
    EXPECT_EQ(lines[1], "Right:            2");
    EXPECT_EQ(lines[2], "Wrong:            1");
    EXPECT_NEAR(timingOf(lines[4]), 0, 8) << lines[4];
  }
}

TEST(ChordDrill, TheDrillIsLoggedWithItsChordsAndTiming) {
  HeadlessRun run;
  drill(run, {kG, kAm, kD}, 2, 60);
  run.run();
  const PracticeLogRead log = readPracticeLog(run.program.fileFolder);
  ASSERT_EQ(log.records.size(), 1u);
  const PracticeRecord& record = log.records[0];
  EXPECT_EQ(record.activity, "chord drill");
  EXPECT_EQ(record.what, "G C D");
  EXPECT_EQ(record.speed, 150);
  EXPECT_EQ(record.notes, 3);
  EXPECT_EQ(record.right, 2);
  EXPECT_EQ(record.wrong, 1);
  EXPECT_TRUE(record.timed);
  EXPECT_NEAR(record.timingWorstMs, 60, 8);
  EXPECT_NEAR(record.timingMeanMs, 20, 5);
}

// Through headphones the tick sounds on every beat after the count-in, and the changes are graded
// against it as through a speaker.
TEST(ChordDrill, ThroughHeadphonesTheBeatTicksOnAndTheChangesAreGradedByIt) {
  HeadlessRun run;
  run.host.hearWhileSounding = true;
  drill(run, {kG, kC, kD}, 2, -30);
  run.run();
  const std::vector<std::string> lines = reportLines(run);
  EXPECT_EQ(lines[1], "Right:            3");
  EXPECT_NEAR(timingOf(lines[4]), -30, 8) << lines[4];
  const std::string tick = ListenBeat::tickMacro(150, run.program.metronomeNote);
  int ticks = 0;
  for (const HeadlessHost::SoundRecord& sound : run.host.sounds()) ticks += sound.macro == tick;
  EXPECT_GE(ticks, 8) << "the beats of the first two bars at least";
}

// "e" ends the drill with the report of the changes so far, logged too.
TEST(ChordDrill, ExitEndsItWithTheReportSoFar) {
  HeadlessRun run;
  drill(run, {kG});
  run.host.pressKeys({"e"});
  run.run();
  const std::vector<std::string> lines = reportLines(run);
  EXPECT_EQ(lines[0], "Changes:          1");
  EXPECT_EQ(lines[1], "Right:            1");
  EXPECT_EQ(readPracticeLog(run.program.fileFolder).records.size(), 1u);
}

// The report's figures from a report made up: the worst change keeps its sign; one change has no
// rate to give.
TEST(ChordDrill, TheReportGivesTheMeanTheWorstAndTheChangesAMinute) {
  DrillReport report;
  report.changes = 4;
  report.right = 3;
  report.wrong = 1;
  report.offsetsMs = {10, -30, 5, 3};
  report.changingSeconds = 6;
  const std::vector<std::string> lines = drillReportLines(report);
  const std::vector<std::string> expected{"Changes:          4",           "Right:            3",
                                          "Wrong:            1",           "On average:       early 3 ms",
                                          "Furthest off:     early 30 ms", "Changes a minute: 30"};
  EXPECT_EQ(lines, expected);
  DrillReport one;
  one.changes = 1;
  one.right = 1;
  EXPECT_EQ(drillReportLines(one).back(), "Changes a minute: 0");
}

}  // namespace
}  // namespace fw
