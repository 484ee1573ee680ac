#include "practice/ear_training.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "headless_fixture.h"
#include "platform/keys.h"
#include "pluck_signal.h"

namespace fw {
namespace {

constexpr int C3 = 9, D3 = 11, Eb3 = 12, E3 = 13, F3 = 14, G3 = 16, A3 = 18, C4 = 21;

EarQuestion interval(int first, int second, EarDirection direction) {
  EarQuestion q;
  q.notes = {first, second};
  q.asked = std::abs(second - first);
  q.direction = direction;
  return q;
}

EarQuestion chord(int quality, std::vector<int> notes) {
  EarQuestion q;
  q.round = EarRound::chords;
  q.asked = quality;
  q.notes = std::move(notes);
  q.anyOctave = true;
  return q;
}

EarQuestion melody(std::vector<int> notes) {
  EarQuestion q;
  q.round = EarRound::melodies;
  q.notes = std::move(notes);
  q.anyOctave = true;
  return q;
}

std::string trimmed(std::string text) {
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

void runRound(HeadlessRun& run, EarRound round, std::span<const EarQuestion> questions) {
  try {
    runEarRound(run.program, round, questions);
  } catch (const ProgramEnd&) {
  }
}

// For each question in turn: once it has rung out, "l", and the notes plucked one after another half a
// second apart, each ringing into the next; then what the screen told (the notes heard and the
// verdict) kept in `told`, and space for the next question.
void queuePlayedBack(HeadlessRun& run, const std::vector<std::vector<int>>& played,
                     std::vector<std::string>& told) {
  static std::vector<std::shared_ptr<const std::vector<float>>> signals;
  for (const std::vector<int>& notes : played) {
    // Listening while the program's own sound plays hears nothing: the question is let ring out.
    run.host.advance(3.0);
    run.host.pressKeys({"l"});
    run.host.advance(1.5);
    run.host.then([&run, notes] {
      const std::vector<double> starts = evenStarts(notes.size(), 0.5);
      auto signal = std::make_shared<const std::vector<float>>(ringingPlucks(notes, starts, 0.2));
      signals.push_back(signal);
      run.host.feedInput(signal);
    });
    run.host.advance(0.5 * static_cast<double>(notes.size()) + 1.0);
    run.host.then([&run, &told] {
      told.push_back(trimmed(run.text(10, 18, 40)) + " | " + trimmed(run.text(21, 18, 40)));
    });
    run.host.pressKeys({" "});
  }
}

// The main menu's line opens the ear training; its menu turns the direction and the key a step a
// key, and its dialog turns an interval off; every value is shown beside its line.
TEST(EarTraining, TheMainMenuOpensItAndItsMenuSetsWhatIsAsked) {
  HeadlessRun run;
  run.startAtMainMenu();
  run.host.then([&] {
    EXPECT_EQ(run.text(12, 30, 20), " h --> Ear Training ");
    EXPECT_EQ(run.text(13, 30, 22), " s --> Scales Practice");
    EXPECT_EQ(run.text(21, 30, 22), " f --> Fretboard Quiz ");
  });
  run.host.pressKeys({"h"});
  run.host.then([&] {
    EXPECT_EQ(run.text(10, 35, 12), "Ear Training");
    EXPECT_EQ(run.text(12, 26, 16), " i --> Intervals");
    EXPECT_EQ(run.text(16, 26, 32), " n --> Intervals asked  all     ");
    EXPECT_EQ(run.text(18, 26, 32), " r --> Direction        rising  ");
    EXPECT_EQ(run.text(19, 26, 32), " k --> Key              C       ");
  });
  run.host.pressKeys({"r", "r", "k", "k", "n", "1", "="});
  run.host.then([&] {
    EXPECT_EQ(run.text(12, 17, 16), " 1 --> minor sec");
    EXPECT_EQ(run.text(12, 41, 1), " ") << "turned off";
    EXPECT_EQ(run.text(13, 41, 1), "*");
    EXPECT_EQ(run.text(17, 69, 1), " ") << "the octave turned off";
  });
  run.host.pressKeys({"=", "e"});
  run.host.then([&] {
    EXPECT_EQ(run.text(16, 50, 8), "11 of 12");
    EXPECT_EQ(run.text(18, 50, 8), "together");
    EXPECT_EQ(run.text(19, 50, 8), "D       ");
  });
  run.host.pressKeys({"h", "1", "2", "3", "4", "5", "6", "7", "e"});
  run.host.then([&] { EXPECT_EQ(run.text(17, 50, 8), "1 of 7  ") << "one quality always stays asked"; });
  run.run();
  EXPECT_EQ(run.program.settings.ear.intervals, (1 << kEarIntervals) - 2);
  EXPECT_EQ(run.program.settings.ear.chords, 1 << 6);
  EXPECT_EQ(run.program.settings.ear.direction, EarDirection::together);
  EXPECT_EQ(run.program.settings.ear.key, 2);
}

// A round answered by key: each question sounded, "a" sounds it again, each answer told, the tally
// counted; at the end the score and the mistakes, the one made twice first.
TEST(EarTraining, ARoundAnsweredByKeyIsScoredAndItsMistakesListed) {
  HeadlessRun run;
  run.host.advance(1);
  const EarQuestion questions[] = {
      interval(C3, E3, EarDirection::rising), interval(C3, Eb3, EarDirection::rising),
      interval(C4, G3, EarDirection::falling), interval(C3, Eb3, EarDirection::together)};
  std::vector<std::string> verdicts;
  const auto keep = [&] {
    run.host.then(
        [&] { verdicts.push_back(trimmed(run.text(10, 18, 40)) + " | " + trimmed(run.text(21, 18, 40))); });
  };
  run.host.then(
      [&] { EXPECT_EQ(trimmed(run.text(8, 18, 50)), "Interval, rising                       1 of 4"); });
  run.host.pressKeys({"a", "4"});
  keep();
  run.host.pressKeys({" ", "4"});
  keep();
  run.host.pressKeys({" ", "7"});
  run.host.then([&] { EXPECT_EQ(trimmed(run.text(8, 18, 30)), "Interval, falling"); });
  keep();
  run.host.pressKeys({" ", "4"});
  keep();
  run.host.pressKeys({" "});
  std::vector<std::string> score;
  run.host.then([&] {
    for (int row = 8; row <= 18; ++row) score.push_back(trimmed(run.text(row, 18, 54)));
  });
  run.host.pressKeys({" "});
  runRound(run, EarRound::intervals, questions);
  EXPECT_EQ(verdicts, (std::vector<std::string>{
                          " | Right: it is a major third",
                          "Answer: major third | Wrong: it is a minor third",
                          "Answer: perfect fifth | Wrong: it is a perfect fourth",
                          "Answer: major third | Wrong: it is a minor third",
                      }));
  // One press of "a": the first question twice, then each once.
  const std::vector<std::string> heard = run.heard();
  ASSERT_EQ(heard.size(), 5u);
  EXPECT_EQ(heard[0].substr(6), "t90 mn o1 c4 o1 e4 t120 o2");
  EXPECT_EQ(heard[1].substr(6), heard[0].substr(6));
  EXPECT_EQ(heard[4].substr(6, 22), "t250 ml o1 c64 o1 d+64");
  EXPECT_EQ(score, (std::vector<std::string>{
                       "Ear training: intervals",
                       "",
                       "Right:  1",
                       "Wrong:  3",
                       "",
                       "Mistakes:",
                       "  heard a minor third as a major third: 2 times",
                       "  heard a perfect fourth as a perfect fifth: 1 time",
                       "",
                       "",
                       "",
                   }));
}

// Answers played back on the guitar: "l" sounds the first note, then listens for the rest; an
// interval's note in its octave, a chord's other tones, a melody's notes by name. "e" stops the
// listening and the keys answer again.
TEST(EarTraining, AnswersPlayedBackAreHeardThroughListening) {
  HeadlessRun run;
  run.host.advance(1);
  const EarQuestion questions[] = {
      interval(C3, E3, EarDirection::rising),   // played right
      interval(C4, G3, EarDirection::falling),  // a minor third down played: wrong
      chord(0, {C3, E3, G3}),                   // the fifth and third, an octave up: right
      melody({C3, D3, E3, F3}),                 // played with the last note wrong
      chord(1, {A3, C4, A3 + 7}),               // listened to, stopped, answered by key
  };
  const std::vector<std::vector<int>> played = {{E3}, {A3}, {G3 + 12, E3 + 12}, {D3, E3, G3}};
  std::vector<std::string> told;
  queuePlayedBack(run, played, told);
  run.host.advance(3.0);
  run.host.pressKeys({"l"});
  run.host.advance(1.0);
  run.host.then([&] { EXPECT_EQ(trimmed(run.text(10, 18, 40)), "Play 2 more notes after A3"); });
  run.host.pressKeys({"e", "2"});
  run.host.then([&] { told.push_back(trimmed(run.text(21, 18, 40))); });
  run.host.pressKeys({" "});
  std::vector<std::string> mistakes;
  run.host.then([&] {
    for (int row = 10; row <= 18; ++row) mistakes.push_back(trimmed(run.text(row, 18, 50)));
  });
  run.host.pressKeys({" "});
  runRound(run, EarRound::intervals, questions);
  EXPECT_EQ(told, (std::vector<std::string>{
                      "Heard: C3 E3 | Right: it is a major third",
                      "Heard: C4 A3 | Wrong: it is a perfect fourth",
                      "Heard: C3 G4 E4 | Right: it is a major chord",
                      "Heard: C3 D3 E3 G3 | Wrong: it is C D E F",
                      "Right: it is a minor chord",
                  }));
  EXPECT_EQ(mistakes, (std::vector<std::string>{
                          "Right:  3",
                          "Wrong:  2",
                          "",
                          "Mistakes:",
                          "  heard F as G: 1 time",
                          "  heard a perfect fourth as a minor third: 1 time",
                          "",
                          "",
                          "",
                      }));
}

// No false "wrong": every interval, rising from C3 and falling from C4, and every chord quality on
// C3, played back right on plucked strings, is told right.
TEST(EarTraining, EveryIntervalAndChordQualityPlayedBackRightIsHeardRight) {
  std::vector<EarQuestion> questions;
  std::vector<std::vector<int>> played;
  for (int semitones = 1; semitones <= kEarIntervals; ++semitones) {
    questions.push_back(interval(C3, C3 + semitones, EarDirection::rising));
    played.push_back({C3 + semitones});
    questions.push_back(interval(C4, C4 - semitones, EarDirection::falling));
    played.push_back({C4 - semitones});
  }
  for (int quality = 0; quality < kEarChords; ++quality) {
    std::vector<int> notes;
    for (const int above : qualityIntervals(quality)) notes.push_back(C3 + above);
    questions.push_back(chord(quality, notes));
    played.emplace_back(notes.begin() + 1, notes.end());
  }
  HeadlessRun run;
  run.host.advance(1);
  std::vector<std::string> told;
  queuePlayedBack(run, played, told);
  std::string score;
  run.host.then([&] { score = trimmed(run.text(10, 18, 12)) + ", " + trimmed(run.text(11, 18, 12)); });
  run.host.pressKeys({" "});
  runRound(run, EarRound::intervals, questions);
  ASSERT_EQ(told.size(), questions.size());
  for (std::size_t i = 0; i < told.size(); ++i)
    EXPECT_NE(told[i].find("| Right: "), std::string::npos) << told[i];
  EXPECT_EQ(score, "Right:  31, Wrong:  0");
}

// While listening, "e" stops it and the keys answer again; Escape leaves the round, as the screen's
// "<esc> --> Exit" says, without waiting for anything more.
TEST(EarTraining, EscapeWhileListeningLeavesTheRound) {
  const EarQuestion questions[] = {interval(C3, E3, EarDirection::rising)};
  for (const bool stopFirst : {false, true}) {
    HeadlessRun run;
    run.host.advance(4);
    run.host.pressKeys({"l"});
    run.host.advance(1);
    if (stopFirst) {
      run.host.pressKeys({"e"});
      run.host.then([&] { EXPECT_EQ(trimmed(run.text(21, 18, 40)), "") << "the keys answer again"; });
      run.host.pressKeys({"l"});
      run.host.advance(1);
    }
    run.host.pressKeys({keys::escape});
    bool waitedOn = false;
    try {
      runEarRound(run.program, EarRound::intervals, questions);
    } catch (const ProgramEnd&) {
      waitedOn = true;
    }
    EXPECT_FALSE(waitedOn) << "left at once";
    EXPECT_EQ(trimmed(run.text(8, 18, 30)), "Interval, rising") << "no score";
  }
}

}  // namespace
}  // namespace fw
