#include "shell/beat_grid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/sound_timeline.h"
#include "shell/setting_ranges.h"
#include "shell/tap_tempo.h"

namespace fw {
namespace {

int meterIndex(std::string_view name) {
  for (std::size_t i = 0; i < meterShapes().size(); ++i) {
    if (meterShapes()[i].name == name) return static_cast<int>(i);
  }
  ADD_FAILURE() << "no meter " << name;
  return 0;
}

// Every meter at every subdivision, over ten minutes of ticks at a slow, an odd and the fastest
// speed: each tick on first + round(k x interval), the bar's first beat and the groups' first beats
// accented, and the ticks between beats softer.
TEST(BeatGrid, EveryTickOnItsFrameAndEveryAccentInItsPlace) {
  struct Meter {
    std::string_view name;
    int beats;
    std::vector<int> groupStarts;  // beats of the bar besides the first that start a group
  } meters[] = {{"", 0, {}},        {"2/4", 2, {}},     {"3/4", 3, {}},
                {"4/4", 4, {}},     {"5/4", 5, {}},     {"6/8", 6, {3}},
                {"7/8", 7, {2, 4}}, {"9/8", 9, {3, 6}}, {"12/8", 12, {3, 6, 9}}};
  ASSERT_EQ(meterShapes().size(), std::size(meters));
  const int perBeatOf[] = {1, 2, 3, 4};
  ASSERT_EQ(subdivisions().size(), std::size(perBeatOf));
  constexpr std::int64_t first = 196803;
  for (const Meter& meter : meters) {
    for (int subdivision = 0; subdivision < 4; ++subdivision) {
      for (const int speed : {40, 97, 240}) {
        const MetronomeSettings settings{meterIndex(meter.name), subdivision, 0, 0};
        const int perBeat = perBeatOf[subdivision];
        const std::string name =
            std::string(meter.name) + " x" + std::to_string(perBeat) + " at " + std::to_string(speed);
        const double beatFrames = 60.0 / speed * kSampleRateHz;
        const BeatGrid grid(first, beatFrames, subdivisionOf(settings).ticksPerBeat);
        const long long ticks = 600LL * speed / 60 * perBeat;
        int wrong = 0, wrongKind = 0;
        for (long long k = 0; k <= ticks; ++k) {
          const double interval = beatFrames / perBeat;
          wrong += grid.tickFrame(k) != first + std::llround(static_cast<double>(k) * interval);
          TickKind expected = TickKind::between;
          if (k % perBeat == 0) {
            const long long beat = k / perBeat;
            expected = TickKind::beat;
            if (meter.beats > 0 && beat % meter.beats == 0) expected = TickKind::barStart;
            for (int g : meter.groupStarts)
              if (beat % meter.beats == g) expected = TickKind::groupStart;
          }
          wrongKind += tickKind(k, settings) != expected;
        }
        EXPECT_EQ(wrong, 0) << name;
        EXPECT_EQ(wrongKind, 0) << name;
      }
    }
  }
}

TEST(BeatGrid, TicksSoundAsTheirKind) {
  EXPECT_EQ(tickMacro(TickKind::beat, "c"), "o5 mlc16");  // as the metronome has always ticked
  EXPECT_EQ(tickMacro(TickKind::barStart, "f+"), "o6 mlf+16");
  EXPECT_EQ(tickMacro(TickKind::groupStart, "c"), "o6 mlc32");
  EXPECT_EQ(tickMacro(TickKind::between, "c"), "o5 mlc64");
}

// A change of speed starts a new grid at its beat, on the old grid's frame of that beat to the
// sample; the ticks before it stay, and a second change builds on the first.
TEST(BeatGrid, AChangeOfSpeedStartsANewGridAtItsBeat) {
  for (const int perBeat : {1, 2, 3, 4}) {
    const double oldBeat = 60.0 / 97 * kSampleRateHz;
    const double newBeat = 60.0 / 151 * kSampleRateHz;
    const double lastBeat = 60.0 / 40 * kSampleRateHz;
    BeatGrid grid(4800, oldBeat, perBeat);
    const BeatGrid unchanged = grid;
    ASSERT_TRUE(grid.changeAt(7, newBeat));
    ASSERT_TRUE(grid.changeAt(30, lastBeat));
    EXPECT_FALSE(grid.changeAt(12, oldBeat)) << "not before the last change";
    for (long long k = 0; k < 7 * perBeat; ++k) EXPECT_EQ(grid.tickFrame(k), unchanged.tickFrame(k)) << k;
    const std::int64_t changed = 4800 + std::llround(7 * oldBeat);
    EXPECT_EQ(grid.beatFrame(7), changed);
    for (long long k = 7 * perBeat; k <= 30 * perBeat; ++k)
      EXPECT_EQ(grid.tickFrame(k),
                changed + std::llround(static_cast<double>(k - 7 * perBeat) * newBeat / perBeat))
          << perBeat << " " << k;
    const std::int64_t again = changed + std::llround(23 * newBeat);
    for (long long k = 30 * perBeat; k <= 60 * perBeat; ++k)
      EXPECT_EQ(grid.tickFrame(k),
                again + std::llround(static_cast<double>(k - 30 * perBeat) * lastBeat / perBeat))
          << perBeat << " " << k;
  }
}

TEST(BeatGrid, TheGapTrainerSilencesItsBarsAndCountsPlainBarsOfFour) {
  struct Case {
    const char* meter;
    int subdivision, on, off;
    std::vector<bool> barsSilent;  // the first bars
  } cases[] = {
      {"", 0, 0, 0, {false, false, false}},
      {"", 0, 2, 0, {false, false, false}},
      {"", 0, 2, 1, {false, false, true, false, false, true}},
      {"3/4", 2, 1, 1, {false, true, false, true}},
      {"7/8", 3, 1, 3, {false, true, true, true, false}},
  };
  for (const Case& c : cases) {
    const MetronomeSettings settings{meterIndex(c.meter), c.subdivision, c.on, c.off};
    const int barTicks =
        (meterOf(settings).beats > 0 ? meterOf(settings).beats : 4) * subdivisionOf(settings).ticksPerBeat;
    for (std::size_t bar = 0; bar < c.barsSilent.size(); ++bar) {
      for (int k = 0; k < barTicks; ++k)
        EXPECT_EQ(tickInGap(static_cast<long long>(bar) * barTicks + k, settings), c.barsSilent[bar])
            << c.meter << " " << c.on << "+" << c.off << " bar " << bar << " tick " << k;
    }
  }
}

// Four taps at every speed from 40 to 240 give it back to within a bpm; one tap far off among
// more moves nothing, and a pause starts a new series.
TEST(TapTempo, FourTapsGiveTheTappedSpeed) {
  for (int speed = kSpeedRange.lowest; speed <= kSpeedRange.highest; ++speed) {
    TapTempo taps;
    const double beat = 60.0 / speed;
    std::optional<int> found;
    for (int k = 0; k < 4; ++k) {
      found = taps.tap(12.25 + k * beat);
      if (k < 3) {
        EXPECT_FALSE(found) << speed << ": not before the fourth tap";
      }
    }
    ASSERT_TRUE(found) << speed;
    EXPECT_LE(std::abs(*found - speed), 1) << speed;
  }
  TapTempo taps;
  for (const double at : {0.0, 0.5, 1.0, 1.31, 2.0, 2.5}) taps.tap(at);
  EXPECT_EQ(taps.tap(3.0), 120) << "the median leaves the early tap out";
  EXPECT_FALSE(taps.tap(6.0)) << "after a pause a new series starts";
  EXPECT_EQ(taps.taps(), 1);
  EXPECT_EQ(TapTempo().tap(0), std::nullopt);
  TapTempo fast;
  for (int k = 0; k < 5; ++k) fast.tap(k * 0.1);
  EXPECT_EQ(fast.tap(0.5), kSpeedRange.highest) << "kept in the speed's range";
}

}  // namespace
}  // namespace fw
