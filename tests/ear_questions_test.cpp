#include "music/ear_questions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "platform/pitch.h"

namespace fw {
namespace {

// Note numbers: C3 is 9, so E3 13, G3 16, C4 21.
constexpr int C3 = 9, Eb3 = 12, E3 = 13, F3 = 14, G3 = 16, A3 = 18, Bb3 = 19, B3 = 20, C4 = 21, E4 = 25;

EarQuestion interval(int first, int second, EarDirection direction) {
  EarQuestion q;
  q.round = EarRound::intervals;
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

EarQuestion melody(int key, std::vector<int> notes) {
  EarQuestion q;
  q.round = EarRound::melodies;
  q.key = key;
  q.notes = std::move(notes);
  q.anyOctave = true;
  return q;
}

// A played-back answer judged from the note numbers heard after the one given: an interval only in
// its octave (a tenth is no third, a third down no sixth up), a chord's other tones each once in
// any octave and order, a melody's notes by name in any octave.
TEST(EarQuestions, APlayedBackAnswerIsTheRightPitchesInTheOctavesTheQuestionAllows) {
  const struct {
    const char* what;
    EarQuestion question;
    std::vector<int> heard;
    bool right;
    std::string heardAs;  // the mistake's second half, when wrong
  } cases[] = {
      {"major third up", interval(C3, E3, EarDirection::rising), {E3}, true, ""},
      {"minor third for a major", interval(C3, E3, EarDirection::rising), {Eb3}, false, "a minor third"},
      {"the third an octave up is a tenth",
       interval(C3, E3, EarDirection::rising),
       {E4},
       false,
       "another note"},
      {"the octave", interval(C3, C4, EarDirection::rising), {C4}, true, ""},
      {"the octave's note an octave low",
       interval(C3, C4, EarDirection::rising),
       {C3 - 12},
       false,
       "another note"},
      {"fifth down", interval(C4, F3, EarDirection::falling), {F3}, true, ""},
      {"fourth down for a fifth down",
       interval(C4, F3, EarDirection::falling),
       {G3},
       false,
       "a perfect fourth"},
      {"down where up was asked", interval(C4, F3, EarDirection::falling), {C4 + 7}, false, "another note"},
      {"together, the upper note", interval(C3, G3, EarDirection::together), {G3}, true, ""},
      {"tritone", interval(C3, C3 + 6, EarDirection::rising), {C3 + 6}, true, ""},
      {"major, close", chord(0, {C3, E3, G3}), {E3, G3}, true, ""},
      {"major, spread and in another order", chord(0, {C3, E3, G3}), {G3 + 12, E3 - 12}, true, ""},
      {"minor for major", chord(0, {C3, E3, G3}), {Eb3, G3}, false, "a minor chord"},
      {"a tone twice", chord(0, {C3, E3, G3}), {E3, E3 + 12}, false, "other notes"},
      {"the root again", chord(0, {C3, E3, G3}), {C4, G3}, false, "other notes"},
      {"augmented for diminished", chord(2, {C3, Eb3, C3 + 6}), {E3, C3 + 8}, false, "an augmented chord"},
      {"dominant 7th", chord(4, {C3, E3, G3, Bb3}), {Bb3, E3, G3}, true, ""},
      {"major 7th for dominant", chord(4, {C3, E3, G3, Bb3}), {E3, G3, B3}, false, "a major 7th"},
      {"minor 7th", chord(6, {A3, C4, E4, A3 + 10}), {C3, E3, G3}, true, ""},
      {"a melody, as played", melody(0, {C3, E3, G3}), {E3, G3}, true, ""},
      {"a melody, an octave up", melody(0, {C3, E3, G3}), {E4, G3 + 12}, true, ""},
      {"a melody, a note off", melody(0, {C3, E3, G3}), {F3, G3}, false, "F"},
  };
  for (const auto& c : cases) {
    const EarJudgement judgement = judgePlayed(c.question, c.heard);
    EXPECT_EQ(judgement.right, c.right) << c.what;
    if (c.right) {
      EXPECT_TRUE(judgement.mistakes.empty()) << c.what;
    } else {
      ASSERT_EQ(judgement.mistakes.size(), 1u) << c.what;
      EXPECT_EQ(judgement.mistakes[0].second, c.heardAs) << c.what;
    }
  }
}

// While a chord is played back a tone heard again, in any octave, the root given among them, is
// passed over: it is the same tone plucked twice or read an octave off as the string settles. An
// interval's and a melody's notes all count.
TEST(EarQuestions, AChordsToneHeardAgainIsPassedOver) {
  const EarQuestion seventh = chord(4, {C3, E3, G3, Bb3});
  const struct {
    const char* what;
    EarQuestion question;
    std::vector<int> counted;
    int note;
    bool counts;
  } cases[] = {
      {"a chord's first tone", seventh, {}, E3, true},
      {"a tone not of the chord still counts, to be judged", seventh, {E3}, F3, true},
      {"the root again", seventh, {E3}, C4, false},
      {"the root an octave low", seventh, {}, C3 - 12, false},
      {"a tone counted, an octave off", seventh, {E3, Bb3}, E4, false},
      {"the same tone again", seventh, {E3}, E3, false},
      {"an interval's note, the given one's name", interval(C3, C4, EarDirection::rising), {}, C3, true},
      {"a melody's note heard before", melody(0, {C3, E3, C3}), {E3}, E3, true},
  };
  for (const auto& c : cases) EXPECT_EQ(countsAsPlayed(c.question, c.counted, c.note), c.counts) << c.what;
}

// The keys: intervals by semitones along the number row, chords 1..7, a melody's notes by degree in
// its key; and what a wrong key answer is told as.
TEST(EarQuestions, KeysAnswerByTheirNamesAndAreJudgedSo) {
  const EarQuestion third = interval(C3, E3, EarDirection::rising);
  const struct {
    const char* key;
    int value;
  } intervalKeys[] = {{"1", 1},  {"4", 4},  {"9", 9},  {"0", 10}, {"-", 11}, {"=", 12},
                      {"a", -1}, {"l", -1}, {"e", -1}, {"", -1},  {"12", -1}};
  for (const auto& c : intervalKeys) EXPECT_EQ(answerOfKey(third, c.key), c.value) << c.key;
  const EarQuestion major = chord(0, {C3, E3, G3});
  EXPECT_EQ(answerOfKey(major, "1"), 0);
  EXPECT_EQ(answerOfKey(major, "7"), 6);
  EXPECT_EQ(answerOfKey(major, "8"), -1);
  // In G the degrees are G A B C D E F#.
  const EarQuestion inG = melody(7, {G3, A3, B3});
  EXPECT_EQ(answerOfKey(inG, "1"), 7);
  EXPECT_EQ(answerOfKey(inG, "7"), 6);
  EXPECT_EQ(answerOfKey(inG, "8"), -1);
  EXPECT_EQ(answersWanted(inG), 2);
  EXPECT_EQ(answersWanted(major), 1);
  EXPECT_EQ(notesPlayedBack(major), 2);
  EXPECT_EQ(notesPlayedBack(inG), 2);

  const int fourth = 5;
  EarJudgement judgement = judgeKeyed(third, std::vector<int>{fourth});
  EXPECT_FALSE(judgement.right);
  EXPECT_EQ(judgement.mistakes, (std::vector<EarMistake>{{"a major third", "a perfect fourth"}}));
  EXPECT_TRUE(judgeKeyed(third, std::vector<int>{4}).right);
  judgement = judgeKeyed(major, std::vector<int>{3});
  EXPECT_EQ(judgement.mistakes, (std::vector<EarMistake>{{"a major chord", "an augmented chord"}}));
  // Each wrong note of a melody is a mistake of its own.
  judgement = judgeKeyed(melody(0, {C3, E3, G3, C4}), std::vector<int>{5, 7, 2});
  EXPECT_FALSE(judgement.right);
  EXPECT_EQ(judgement.mistakes, (std::vector<EarMistake>{{"E", "F"}, {"C", "D"}}));
}

TEST(EarQuestions, TheMistakesAreToldMostOftenFirstWithTheirCounts) {
  EarMistakes mistakes;
  EXPECT_TRUE(mistakes.empty());
  for (int i = 0; i < 3; ++i) mistakes.add({{"a minor third", "a major third"}});
  mistakes.add({{"an octave", "a perfect fifth"}});
  mistakes.add({{"a minor chord", "a diminished chord"}, {"a minor chord", "a diminished chord"}});
  EXPECT_EQ(mistakes.lines(), (std::vector<std::string>{
                                  "heard a minor third as a major third: 3 times",
                                  "heard a minor chord as a diminished chord: 2 times",
                                  "heard an octave as a perfect fifth: 1 time",
                              }));
}

// Every question drawn is one the settings ask, within the notes every guitar plays and listening
// hears; a melody moves in its key by steps of a fifth at most.
TEST(EarQuestions, QuestionsAreDrawnAsTheSettingsAsk) {
  Random random;
  EarSettings settings;
  settings.intervals = (1 << 2) | (1 << 6) | (1 << 11);  // m3, P5, P8
  settings.chords = (1 << 2) | (1 << 5);                 // dim, maj7
  settings.key = 7;
  for (const EarDirection direction :
       {EarDirection::rising, EarDirection::falling, EarDirection::together, EarDirection::mixed}) {
    settings.direction = direction;
    std::set<EarDirection> directions;
    for (int round = 0; round < 30; ++round) {
      const std::vector<EarQuestion> questions = drawEarRound(EarRound::intervals, settings, random);
      ASSERT_EQ(questions.size(), static_cast<std::size_t>(kEarQuestions));
      for (std::size_t i = 0; i < questions.size(); ++i) {
        const EarQuestion& q = questions[i];
        if (i > 0) {
          EXPECT_NE(q, questions[i - 1]) << "the same question twice running";
        }
        EXPECT_TRUE(q.asked == 3 || q.asked == 7 || q.asked == 12) << q.asked;
        ASSERT_EQ(q.notes.size(), 2u);
        const int step = q.notes[1] - q.notes[0];
        EXPECT_EQ(std::abs(step), q.asked);
        EXPECT_EQ(step < 0, q.direction == EarDirection::falling);
        EXPECT_FALSE(q.anyOctave);
        if (direction != EarDirection::mixed) {
          EXPECT_EQ(q.direction, direction);
        }
        directions.insert(q.direction);
        for (const int note : q.notes) EXPECT_TRUE(note >= kLowestEarNote && note <= kHighestEarNote) << note;
      }
    }
    EXPECT_EQ(directions.size(), direction == EarDirection::mixed ? 3u : 1u);
  }
  for (const EarQuestion& q : drawEarRound(EarRound::chords, settings, random)) {
    EXPECT_TRUE(q.asked == 2 || q.asked == 5) << q.asked;
    EXPECT_TRUE(q.anyOctave);
    const std::vector<int> intervals = qualityIntervals(q.asked);
    ASSERT_EQ(q.notes.size(), intervals.size());
    for (std::size_t i = 0; i < intervals.size(); ++i) EXPECT_EQ(q.notes[i] - q.notes[0], intervals[i]);
    EXPECT_TRUE(q.notes.front() >= kLowestEarNote && q.notes.back() <= kHighestEarNote);
  }
  std::set<std::size_t> lengths;
  for (int round = 0; round < 10; ++round) {
    for (const EarQuestion& q : drawEarRound(EarRound::melodies, settings, random)) {
      lengths.insert(q.notes.size());
      EXPECT_EQ(q.key, 7);
      for (std::size_t i = 0; i < q.notes.size(); ++i) {
        const int note = q.notes[i];
        EXPECT_TRUE(note >= scaleNote(7, 0) && note <= scaleNote(7, 7)) << note;
        const int fromTonic = (pitch::pitchClass(note) - 7 + 12) % 12;
        // The major scale's seven notes above the tonic, marked.
        EXPECT_EQ(std::string("x x xx x x x").at(static_cast<std::size_t>(fromTonic)), 'x')
            << "out of G major: " << pitch::nameWithOctave(note);
        if (i > 0) {
          EXPECT_NE(note, q.notes[i - 1]);
          EXPECT_LE(std::abs(note - q.notes[i - 1]), 8);
        }
      }
    }
  }
  EXPECT_EQ(lengths, (std::set<std::size_t>{3, 4, 5}));
}

// A chord is sounded as the chord practice strums it, an interval's two notes together the same
// way; one after the other a beat apart otherwise.
TEST(EarQuestions, QuestionsSoundAsStrumsOrABeatANote) {
  EXPECT_EQ(earMacro(interval(C3, E3, EarDirection::rising), 150, 2), "t90 mn o1 c4 o1 e4 t150 o2");
  EXPECT_EQ(earMacro(interval(E3, C3, EarDirection::falling), 150, 2), "t90 mn o1 e4 o1 c4 t150 o2");
  const std::string together = earMacro(interval(C3, E3, EarDirection::together), 150, 2);
  EXPECT_EQ(together.substr(0, 28), "t250 ml o1 c64 o1 e64 o1 c64");
  EXPECT_EQ(together.substr(together.size() - 8), " t150 o2");
  const std::string strum = earMacro(chord(0, {C3, E3, G3}), 120, 1);
  EXPECT_EQ(strum.substr(0, 28), "t250 ml o1 c64 o1 e64 o1 g64");
}

}  // namespace
}  // namespace fw
