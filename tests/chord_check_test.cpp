#include "platform/chord_check.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "strum_signal.h"

namespace fw {
namespace {

constexpr std::nullopt_t x = std::nullopt;

// Open chords and barres as standard tuning sounds them, MIDI keys from the low E string.
const std::map<std::string, StrumNotes> kChords{
    {"C", {x, 48, 52, 55, 60, 64}},   {"Cmaj7", {x, 48, 52, 55, 59, 64}}, {"C7", {x, 48, 52, 58, 60, 64}},
    {"Cm", {x, 48, 55, 60, 63, 67}},  {"G", {43, 47, 50, 55, 59, 67}},    {"D", {x, x, 50, 57, 62, 66}},
    {"Am", {x, 45, 52, 57, 60, 64}},  {"E", {40, 47, 52, 56, 59, 64}},    {"Em", {40, 47, 52, 55, 59, 64}},
    {"F", {41, 48, 53, 57, 60, 65}},  {"A", {x, 45, 52, 57, 61, 64}},     {"Dm", {x, x, 50, 57, 62, 65}},
    {"G7", {43, 47, 50, 55, 59, 65}}, {"A7", {x, 45, 52, 55, 61, 64}},    {"Bm", {x, 47, 54, 59, 62, 66}},
};

ChordTarget targetOf(const std::string& name) {
  return {kChords.at(name)};
}

std::string describe(const ChordVerdict& v) {
  std::string text = v.right ? "right" : "wrong";
  text += " at " + std::to_string(v.verdictSeconds) + " heard root " +
          std::to_string(v.heard.rootPitchClass) + " {";
  for (const int i : v.heard.intervals) text += " " + std::to_string(i);
  text += " }";
  if (v.offString)
    text += " string " + std::to_string(*v.offString) + " note " + std::to_string(*v.offNote) + " frets " +
            std::to_string(v.fretsOff);
  return text;
}

std::vector<ChordVerdict> check(const ChordTarget& target, const std::vector<float>& signal,
                                std::size_t block = 1764) {
  ChordCheck checker;
  checker.setTarget(target);
  std::vector<ChordVerdict> verdicts;
  for (std::size_t at = 0; at < signal.size(); at += block)
    checker.feed(std::span<const float>(signal).subspan(at, std::min(block, signal.size() - at)), verdicts);
  return verdicts;
}

// A strum of the chord, with white noise `snrDb` under it (none for 0).
std::vector<float> strumOf(const StrumNotes& notes, bool up, double gapSeconds, double snrDb = 0,
                           std::uint32_t seed = 1) {
  Strum strum{notes};
  strum.up = up;
  strum.gapSeconds = gapSeconds;
  strum.seed = seed;
  std::vector<float> signal = strums({strum}, 1.5);
  if (snrDb > 0) {
    const auto from = static_cast<std::size_t>(strum.startSeconds * kInputRateHz);
    addWhiteNoise(signal, snrDb, seed + 7, from, from + kInputRateHz / 2);
  }
  return signal;
}

// Every right strum is accepted, once, within 250 ms of its first string, down or up, the strings
// 10 to 30 ms apart, in noise.
TEST(ChordCheck, AcceptsTheChordStrummed) {
  struct Case {
    bool up;
    double gapSeconds;
    double snrDb;
  } cases[] = {{false, 0.015, 0}, {true, 0.015, 0},  {false, 0.03, 0},
               {true, 0.01, 0},   {false, 0.02, 20}, {true, 0.025, 20}};
  for (const std::string name : {"C", "G", "D", "Am", "Dm", "Cmaj7", "G7", "Bm"})
    for (const Case& c : cases) {
      const std::string label = name + (c.up ? " up" : " down") + ", " + std::to_string(c.gapSeconds) +
                                " s apart, " + std::to_string(c.snrDb) + " dB";
      const std::vector<ChordVerdict> verdicts =
          check(targetOf(name), strumOf(kChords.at(name), c.up, c.gapSeconds, c.snrDb));
      ASSERT_EQ(verdicts.size(), 1u) << label;
      EXPECT_TRUE(verdicts[0].right) << label << ": " << describe(verdicts[0]);
      EXPECT_LE(verdicts[0].verdictSeconds - 0.5, 0.25) << label;
      EXPECT_NEAR(verdicts[0].strumSeconds, 0.5, 0.03) << label;
    }
}

// A chord of another root, and a chord of the same root (C for Cmaj7, C7 and Cm, and back), is
// wrong; the chord heard is the one strummed, by its root.
TEST(ChordCheck, RejectsOtherChordsAndNamesWhatWasHeard) {
  struct Case {
    const char* played;
    const char* target;
  } cases[] = {{"C", "G"},  {"G", "C"},  {"D", "A"},     {"Am", "Em"},   {"Em", "D"}, {"A", "Dm"},
               {"F", "C"},  {"Bm", "G"}, {"C", "Cmaj7"}, {"Cmaj7", "C"}, {"C7", "C"}, {"C", "C7"},
               {"Cm", "C"}, {"C", "Cm"}, {"Am", "A"},    {"A", "Am"},    {"G7", "G"}, {"Dm", "D"}};
  const std::map<std::string, int> roots{{"C", 0},  {"Cmaj7", 0}, {"C7", 0}, {"Cm", 0}, {"G", 7},
                                         {"G7", 7}, {"D", 2},     {"Dm", 2}, {"A", 9},  {"Am", 9},
                                         {"A7", 9}, {"Em", 4},    {"F", 5},  {"Bm", 11}};
  for (const Case& c : cases)
    for (const bool up : {false, true}) {
      const std::string label = std::string(c.played) + " for " + c.target + (up ? " up" : " down");
      const std::vector<ChordVerdict> verdicts =
          check(targetOf(c.target), strumOf(kChords.at(c.played), up, 0.02));
      ASSERT_EQ(verdicts.size(), 1u) << label;
      EXPECT_FALSE(verdicts[0].right) << label << ": " << describe(verdicts[0]);
      EXPECT_EQ(verdicts[0].heard.rootPitchClass, roots.at(c.played))
          << label << ": " << describe(verdicts[0]);
    }
}

// One string a fret off, to a note outside the chord: wrong, and that string named with the way
// it is off.
TEST(ChordCheck, NamesTheStringAFretOff) {
  struct Case {
    const char* chord;
    std::size_t string;
    int frets;
  } cases[] = {{"C", 4, +1}, {"C", 2, +1}, {"G", 1, +1}, {"D", 4, -1}, {"Am", 3, +1}, {"Em", 2, -1}};
  for (const Case& c : cases) {
    StrumNotes notes = kChords.at(c.chord);
    *notes[c.string] += c.frets;
    const std::string label = std::string(c.chord) + " string " + std::to_string(c.string);
    const std::vector<ChordVerdict> verdicts = check(targetOf(c.chord), strumOf(notes, false, 0.02));
    ASSERT_EQ(verdicts.size(), 1u) << label;
    EXPECT_FALSE(verdicts[0].right) << label;
    EXPECT_EQ(verdicts[0].offString, static_cast<int>(c.string)) << label << ": " << describe(verdicts[0]);
    EXPECT_EQ(verdicts[0].fretsOff, c.frets) << label << ": " << describe(verdicts[0]);
  }
}

// A new strum while the chord before still rings is judged on the new chord alone.
TEST(ChordCheck, JudgesAStrumOverTheChordBeforeOnTheNewChord) {
  for (const auto& [before, after] :
       std::vector<std::pair<std::string, std::string>>{{"G", "C"}, {"C", "G"}, {"D", "Em"}, {"Am", "D"}}) {
    Strum first{kChords.at(before)}, second{kChords.at(after)};
    first.startSeconds = 0.3;
    second.startSeconds = 1.2;
    second.seed = 2;
    // The first rings on under the second to the end.
    const std::vector<float> signal = strums({first, second}, 2.2, 1.0);
    for (const std::string& target : {before, after}) {
      const std::vector<ChordVerdict> verdicts = check(targetOf(target), signal);
      ASSERT_EQ(verdicts.size(), 2u) << before << " then " << after;
      EXPECT_NEAR(verdicts[1].strumSeconds, 1.2, 0.03);
      EXPECT_EQ(verdicts[1].right, target == after)
          << before << " then " << after << " for " << target << ": " << describe(verdicts[1]);
    }
  }
}

// Nothing strummed, no verdict: silence, a quiet room, a chord ringing out; and the state waits.
TEST(ChordCheck, GivesNoVerdictWithoutAStrum) {
  const std::vector<float> silence(2 * kInputRateHz, 0.0f);
  EXPECT_TRUE(check(targetOf("C"), silence).empty());
  EXPECT_TRUE(check(targetOf("C"), roomNoise(2, -60, 3)).empty());
  // The strum's own verdict and nothing more while it rings out for two seconds.
  Strum strum{kChords.at("C")};
  EXPECT_EQ(check(targetOf("C"), strums({strum}, 2.5)).size(), 1u);

  ChordCheck checker;
  checker.setTarget(targetOf("C"));
  EXPECT_EQ(checker.state(), ChordCheck::State::waiting);
  std::vector<ChordVerdict> verdicts;
  checker.feed(silence, verdicts);
  EXPECT_EQ(checker.state(), ChordCheck::State::waiting);
  checker.feed(strumOf(kChords.at("C"), false, 0.02), verdicts);
  EXPECT_EQ(checker.state(), ChordCheck::State::right);
  checker.setTarget(targetOf("G"));
  checker.feed(strumOf(kChords.at("C"), false, 0.02), verdicts);
  EXPECT_EQ(checker.state(), ChordCheck::State::wrong);
  ASSERT_TRUE(checker.lastVerdict());
  EXPECT_FALSE(checker.lastVerdict()->right);
}

// The verdicts do not depend on how the samples are handed over, not even the moment each is given.
TEST(ChordCheck, GivesTheSameVerdictsWhateverTheBlocks) {
  const std::vector<float> signal = strumOf(kChords.at("Cm"), true, 0.02);
  const std::vector<ChordVerdict> whole = check(targetOf("C"), signal, signal.size());
  EXPECT_EQ(whole.size(), 1u);
  for (const std::size_t block : {std::size_t{1}, std::size_t{100}, std::size_t{4096}}) {
    const std::vector<ChordVerdict> pieces = check(targetOf("C"), signal, block);
    ASSERT_EQ(pieces.size(), whole.size()) << block;
    for (std::size_t k = 0; k < whole.size(); ++k) {
      EXPECT_EQ(pieces[k].verdictSeconds, whole[k].verdictSeconds) << block;
      EXPECT_EQ(pieces[k].right, whole[k].right) << block;
      EXPECT_EQ(pieces[k].offString, whole[k].offString) << block;
      EXPECT_EQ(pieces[k].heard.intervals, whole[k].heard.intervals) << block;
    }
  }
}

// The target's pitch classes, muted strings left out.
TEST(ChordCheck, TargetPitchClasses) {
  EXPECT_EQ(targetOf("C").pitchClasses(), (1u << 0) | (1u << 4) | (1u << 7));
  EXPECT_EQ(ChordTarget{}.pitchClasses(), 0u);
  EXPECT_EQ((ChordTarget{{x, x, 50}}).pitchClasses(), 1u << 2);
}

}  // namespace
}  // namespace fw
