// A score's numbers past any music (an octave of a hundred billion, a duration of 1e300 ticks) are
// refused with the line they are on, before they reach any arithmetic that would overflow.

#include "musicxml_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "import_failure.h"

namespace fw::import {
namespace {

// A one-part score with one note; the placeholders are put in as given.
std::string scoreWith(const std::string& attributes, const std::string& pitch, const std::string& duration) {
  return "<?xml version=\"1.0\"?>\n<score-partwise>\n<part-list><score-part id=\"P1\"/></part-list>\n"
         "<part id=\"P1\"><measure>\n<attributes><divisions>4</divisions>" +
         attributes + "</attributes>\n<note><pitch>" + pitch + "</pitch>\n<duration>" + duration +
         "</duration></note>\n</measure></part>\n</score-partwise>\n";
}

TEST(MusicXmlReader, NumbersPastAnyMusicAreRefusedWithTheirLine) {
  // The plain pitch used where another number is the one under test, so that a refusal can only
  // come from that number.
  const std::string c4 = "<step>C</step><octave>4</octave>";
  struct Case {
    const char* name;
    std::string score;
    std::string refusal;  // "" when the score is read
  } cases[] = {
      {"a plain note", scoreWith("", c4, "4"), ""},
      {"a time signature of no metre is left out", scoreWith("<time><beats>1e12</beats></time>", c4, "4"),
       ""},
      {"an octave past 9", scoreWith("", "<step>C</step><octave>100000000000</octave>", "4"),
       "line 6: a pitch without a step A to G and an octave 0 to 9"},
      {"an octave that is no whole number", scoreWith("", "<step>C</step><octave>4.5</octave>", "4"),
       "line 6: a pitch without a step A to G and an octave 0 to 9"},
      {"an alteration of a hundred semitones", scoreWith("", c4 + "<alter>100</alter>", "4"),
       "line 6: an alteration of more than an octave"},
      {"a transposition of a billion semitones",
       scoreWith("<transpose><chromatic>1e9</chromatic></transpose>", c4, "4"),
       "line 5: a transposition of more than ten octaves"},
      {"a duration longer than any piece", scoreWith("", c4, "1e300"),
       "line 6: a duration longer than any piece"},
  };
  // The score that was read is thrown away; this test looks only at whether reading ends in a
  // refusal and with which words.
  for (const Case& c : cases) {
    // Stays empty when nothing is thrown, so one comparison covers both outcomes: a score wrongly
    // refused shows its message, and one wrongly read shows "" against the expected text.
    std::string refusal;
    try {
      readMusicXml(c.score);
    } catch (const ImportFailure& failure) {
      refusal = failure.message;
    }
    EXPECT_EQ(refusal, c.refusal) << c.name;
  }
}

// Some programs write a measure's notes before the <attributes> that gives their <divisions>; the
// notes sound as written, or the score is refused, never read as other music.
TEST(MusicXmlReader, DivisionsGivenAfterTheFirstNotesHoldFromTheMeasuresStart) {
  // The duration counts divisions, not quarters. With 4 divisions a quarter, C of 4 followed by D
  // of 2 gives the tones {0, 4, 60} and {4, 6, 62}.
  const auto note = [](const char* step, int duration) {
    return std::string("<note><pitch><step>") + step + "</step><octave>4</octave></pitch><duration>" +
           std::to_string(duration) + "</duration></note>\n";
  };
  const std::string divisions = "<attributes><divisions>4</divisions></attributes>\n";
  const auto score = [](const std::string& measures) {
    return "<?xml version=\"1.0\"?>\n<score-partwise>\n<part-list><score-part id=\"P1\"/></part-list>\n"
           "<part id=\"P1\">\n" +
           measures + "</part>\n</score-partwise>\n";
  };
  struct Case {
    const char* name;
    std::string score;
    std::vector<Tone> tones;
    std::string refusal;
    // Most cases give 4 divisions, and the ticks are expected to be the same unit. The case
    // without any <divisions> overrides this with 1, so a duration of 1 is a whole quarter.
    std::int64_t ticksPerQuarter = 4;
  } cases[] = {
      {"after the first note",
       score("<measure>\n" + note("C", 4) + divisions + note("D", 2) + "</measure>\n"),
       {{0, 4, 60}, {4, 6, 62}},
       ""},
      {"in the measure's second <attributes>",
       score("<measure>\n<attributes><time><beats>4</beats><beat-type>4</beat-type></time></attributes>\n" +
             note("C", 8) + divisions + "</measure>\n"),
       {{0, 8, 60}},
       ""},
      {"none in the part: one a quarter",
       score("<measure>\n" + note("C", 1) + "</measure>\n"),
       {{0, 1, 60}},
       "",
       1},
      {"only in the second measure",
       score("<measure>\n" + note("C", 4) + "</measure>\n<measure>\n" + divisions + note("D", 4) +
             "</measure>\n"),
       {},
       "line 6: <note> has a duration before any <divisions> of the part says how long a quarter note is"},
  };
  for (const Case& c : cases) {
    std::string refusal;
    try {
      // A refusal leaves the block here and skips the checks on the tones, which is why the
      // refused case can leave its list empty.
      const Score read = readMusicXml(c.score);
      // This must be an ASSERT, since the next lines index the first melody.
      ASSERT_EQ(read.melodies.size(), 1u) << c.name;
      EXPECT_EQ(read.melodies[0].ticksPerQuarter, c.ticksPerQuarter) << c.name;
      EXPECT_EQ(read.melodies[0].tones, c.tones) << c.name;
    } catch (const ImportFailure& failure) {
      refusal = failure.message;
    }
    EXPECT_EQ(refusal, c.refusal) << c.name;
  }
}

}  // namespace
}  // namespace fw::import
