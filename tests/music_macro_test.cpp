/*
 * Checks how strings of music commands become tones, and how those tones are laid out in frames
 * for the sound device. The parser gives a tone a frequency, a duration and a sounding time, and
 * carries tempo, octave and articulation over to the next string. The timeline then turns
 * durations into start and end frames, following on from what it placed before. Both objects keep
 * state between calls, so the cases in a table start with fresh ones and the order of calls within
 * a case matters.
 */
#include "platform/music_macro.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <vector>

#include "platform/sound_timeline.h"

namespace fw {
namespace {

// Pitch difference on a logarithmic scale, 1200 to the octave and 0 for equal frequencies, so one
// tolerance suits low and high notes alike. Both arguments must be above zero.
double cents(double frequency, double reference) {
  return 1200.0 * std::log2(frequency / reference);
}

// A length L at tempo T lasts 240 / (T * L) seconds, for notes and pauses alike: c4 at t150 gives
// 240 / 600 = 0.4.
TEST(MusicMacro, PieceDurationsFollowTempoAndLength) {
  struct Case {
    const char* macro;
    double seconds;  // of the last piece
  } cases[] = {
      {"t150 mlo1 c4", 0.4}, {"t150 mlo1 c1", 1.6}, {"t150 mlo1 c16", 0.1},
      {"t240 mlp4", 0.25},   {"t 40 mlo0 e2", 3.0}, {"t255 mlo3 e16", 240.0 / (255 * 16)},
      {"t120 mlp8", 0.25},
  };
  for (const Case& c : cases) {
    MusicMacro macro;
    const auto tones = macro.parse(c.macro);
    ASSERT_FALSE(tones.empty()) << c.macro;
    EXPECT_DOUBLE_EQ(tones.back().durationSeconds, c.seconds) << c.macro;
  }
}

// Octave 2 holds the 440 Hz a, so o0 a is 110 Hz and the e five semitones below it is 82.41 Hz.
TEST(MusicMacro, FrequenciesAreEqualTemperedFromA440) {
  struct Case {
    const char* macro;
    double hz;
  } cases[] = {
      {"o0 e", 82.41},   {"o2 a", 440.0},   {"o3 e", 659.26},
      {"o1 c+", 138.59}, {"o6 b", 7902.13}, {"o5 c", 2093.0},
  };
  for (const Case& c : cases) {
    MusicMacro macro;
    // The table leaves the length out: "o2 a" is parsed as "o2 a4".
    const auto tones = macro.parse(std::string(c.macro) + "4");
    ASSERT_EQ(tones.size(), 1u);
    EXPECT_NEAR(cents(tones[0].frequencyHz, c.hz), 0.0, 0.1) << c.macro;
  }
}

TEST(MusicMacro, TempoOctaveAndArticulationPersistAcrossStrings) {
  MusicMacro macro;
  EXPECT_EQ(macro.tempo(), 120);
  macro.parse("t 150");
  macro.parse("mlo1 c4");
  const auto tones = macro.parse("d4");  // same octave, tempo and legato as before
  ASSERT_EQ(tones.size(), 1u);
  EXPECT_DOUBLE_EQ(tones[0].durationSeconds, 0.4);
  EXPECT_DOUBLE_EQ(tones[0].soundingSeconds, 0.4);
  EXPECT_NEAR(cents(tones[0].frequencyHz, 146.83), 0.0, 0.1);

  macro.parse("mn");
  const auto normal = macro.parse("o1 d4");
  // The quarter still lasts 0.4 s, but after mn it sounds for seven eighths of that; the rest is a
  // gap before the next note.
  EXPECT_DOUBLE_EQ(normal[0].soundingSeconds, 0.35);
}

TEST(MusicMacro, LegatoPiecesOfOneNoteAndPauses) {
  MusicMacro macro;
  const auto tones = macro.parse("t150 mlo1 c+1o1 c+2p4p16");
  ASSERT_EQ(tones.size(), 4u);
  EXPECT_DOUBLE_EQ(tones[0].frequencyHz, tones[1].frequencyHz);
  // At t150 the whole note lasts 1.6 s and the half note 0.8 s.
  EXPECT_DOUBLE_EQ(tones[0].durationSeconds + tones[1].durationSeconds, 2.4);
  EXPECT_EQ(tones[2].frequencyHz, 0.0);
  EXPECT_EQ(tones[3].soundingSeconds, 0.0);
  // A string of settings alone is valid and yields no tones.
  EXPECT_TRUE(macro.parse("ml").empty());
}

TEST(MusicMacro, AStringItCannotParseIsRejectedByNameAndChangesNothing) {
  // The numbers here lie just past the limits: the tests above accept t255 and o6, while t256 and
  // o7 must fail.
  for (const char* bad : {"x4", "o7 c4", "t31", "t256", "mq", "o1 c0", "o1 c65", "m"}) {
    MusicMacro macro;
    macro.parse("t200 o3");
    try {
      macro.parse(bad);
      ADD_FAILURE() << bad << " was accepted";
    } catch (const std::invalid_argument& error) {
      EXPECT_NE(std::string(error.what()).find(bad), std::string::npos) << error.what();
    }
    EXPECT_EQ(macro.tempo(), 200) << bad;
    // "o1 c0" starts with a valid octave command, so settings may be kept only once the whole
    // string has parsed; otherwise this would read 1.
    EXPECT_EQ(macro.octave(), 3) << bad;
  }
}

TEST(SoundTimeline, AThousandNotesEndWhereTheSumOfTheirLengthsSays) {
  // Lengths whose frame counts are not whole (t 7 is not sent by the program, but 240/(T*L) at
  // odd tempos has the same property): rounding each piece would drift.
  MusicMacro macro;
  SoundTimeline timeline;
  long double totalSeconds = 0;
  std::int64_t lastEnd = 0;
  for (int i = 0; i < 1000; ++i) {
    // At 48000 frames a second these last about 4768.21 and 14845.36 frames. Dropping the
    // fractions piece by piece would lose some 286 frames over the 500 pairs.
    const auto tones = macro.parse(i % 2 ? "t 151 mlo1 c16" : "t 97 mlp8");
    const auto placed = timeline.schedule(tones, 0);
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_EQ(placed[0].startFrame, lastEnd) << "gap or overlap at note " << i;
    lastEnd = placed[0].endFrame;
    totalSeconds += tones[0].durationSeconds;
  }
  EXPECT_EQ(lastEnd, std::llround(totalSeconds * kSampleRateHz));
}

TEST(SoundTimeline, StartsAfreshWhereTheDeviceIsOnceItRanDry) {
  MusicMacro macro;
  SoundTimeline timeline;
  const auto quarter = macro.parse("t150 mlo1 c4");
  // 0.4 s at 48000 frames a second.
  EXPECT_EQ(timeline.schedule(quarter, 0)[0].endFrame, 19200);
  // The device is still playing the first note: the second follows it without a gap.
  EXPECT_EQ(timeline.schedule(quarter, 10000)[0].startFrame, 19200);
  // The device has run past the end: the next note starts where the device is.
  const auto late = timeline.schedule(quarter, 50000);
  EXPECT_EQ(late[0].startFrame, 50000);
  EXPECT_EQ(late[0].endFrame, 69200);
}

// The start is the latest of three frames: the end of the queue, the frame asked for and the frame
// the device has reached.
TEST(SoundTimeline, PlacesSoundAheadAtItsFrameAndNeverOverlaps) {
  struct Case {
    const char* name;
    std::int64_t endBefore;  // the end of what is queued, from a first quarter placed at frame 0
    std::int64_t startFrame;
    std::int64_t nowFrame;
    std::int64_t placedAt;
  } cases[] = {
      {"after the end: silence, then the sound on its frame", 19200, 96000, 100, 96000},
      {"on the end: joins on", 19200, 19200, 100, 19200},
      {"before the end: waits for it", 19200, 9600, 100, 19200},
      {"already passed: starts where the device is", 19200, 30000, 40000, 40000},
  };
  for (const Case& c : cases) {
    MusicMacro macro;
    SoundTimeline timeline;
    const auto quarter = macro.parse("t150 mlo1 c4");
    ASSERT_EQ(timeline.scheduleAt(quarter, 0, 0)[0].endFrame, c.endBefore) << c.name;
    const auto placed = timeline.scheduleAt(quarter, c.startFrame, c.nowFrame);
    EXPECT_EQ(placed[0].startFrame, c.placedAt) << c.name;
    EXPECT_EQ(placed[0].endFrame, c.placedAt + 19200) << c.name;
    // What is sounded next joins on after the placed sound.
    EXPECT_EQ(timeline.schedule(quarter, 0)[0].startFrame, c.placedAt + 19200) << c.name;
  }
}

TEST(SoundTimeline, CutToLengthEndsTheSoundInTime) {
  struct Case {
    const char* macro;
    double longestSeconds;
    // Frequency, duration and sounding time of the tones left after the cut.
    std::vector<Tone> cut;
  } cases[] = {
      {"t60 mlo5 c16", 0.2, {{2093.0045, 0.2, 0.2}}},
      {"t60 mlo5 c16", 1.0, {{2093.0045, 0.25, 0.25}}},
      {"t60 mno5 c16", 0.24, {{2093.0045, 0.24, 0.21875}}},
      {"t120 mlc8d8e8", 0.3, {{261.6256, 0.25, 0.25}, {293.6648, 0.05, 0.05}}},
      {"t120 mlc8d8e8", 0.25, {{261.6256, 0.25, 0.25}}},
      {"t120 mlc8", 0, {}},
  };
  for (const Case& c : cases) {
    MusicMacro macro;
    // In "t120 mlc8d8e8" a note lasts 0.25 s. A limit of 0.3 leaves 0.05 s of the d and drops the
    // e; a limit of 0.25 ends on the note boundary and must not leave an empty d behind. With mn,
    // the sounding time of 0.21875 s already fits into 0.24 s, so just the silence is shortened.
    const auto cut = cutToLength(macro.parse(c.macro), c.longestSeconds);
    ASSERT_EQ(cut.size(), c.cut.size()) << c.macro << " " << c.longestSeconds;
    for (std::size_t i = 0; i < cut.size(); ++i) {
      EXPECT_NEAR(cut[i].frequencyHz, c.cut[i].frequencyHz, 1e-3) << c.macro;
      EXPECT_NEAR(cut[i].durationSeconds, c.cut[i].durationSeconds, 1e-12) << c.macro;
      EXPECT_NEAR(cut[i].soundingSeconds, c.cut[i].soundingSeconds, 1e-12) << c.macro;
    }
  }
}

}  // namespace
}  // namespace fw
