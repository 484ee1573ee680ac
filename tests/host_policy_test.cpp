// The decisions every host shares, apart from the devices they are made for.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/key_buffer.h"
#include "platform/own_sound_watch.h"
#include "platform/time_of_day.h"

namespace fw {
namespace {

TEST(TimeOfDay, WritesTheTwentyFourHourClockAndGoesRoundAtMidnight) {
  const struct {
    long long second;
    const char* text;
  } cases[] = {
      {0, "00:00:00"},
      {12 * 3600 + 34 * 60 + 56, "12:34:56"},
      {kSecondsPerDay - 1, "23:59:59"},
      {kSecondsPerDay, "00:00:00"},            // a run that passes midnight
      {3 * kSecondsPerDay + 61, "00:01:01"},   // days of it
      {-1, "23:59:59"},                        // counted back from midnight
  };
  for (const auto& c : cases) EXPECT_EQ(timeOfDayText(c.second), c.text) << c.second;
}

TEST(TimeOfDay, ReadsOnlyAWholeTimeOfDay) {
  const struct {
    const char* text;
    int second;
  } cases[] = {
      {"00:00:00", 0},  {"23:59:59", kSecondsPerDay - 1}, {"07:05:03", 7 * 3600 + 5 * 60 + 3},
      {"24:00:00", -1}, {"12:60:00", -1},                  {"12:00:60", -1},
      {"12:00", -1},    {"12:00:00x", -1},                 {"12-00-00", -1},
      {"ab:cd:ef", -1}, {"-1:00:00", -1},                  {"", -1},
  };
  for (const auto& c : cases) EXPECT_EQ(parseTimeOfDay(c.text), c.second) << c.text;
  EXPECT_EQ(parseTimeOfDay(timeOfDayText(45296)), 45296);
  EXPECT_GE(parseTimeOfDay(localTimeOfDay()), 0) << localTimeOfDay();
}

TEST(KeyBuffer, HoldsAKeyboardBuffersWorthOldestFirstAndDropsTheRest) {
  KeyBuffer keys;
  EXPECT_EQ(keys.take(), "");
  std::vector<std::string> pushed;
  for (char c = 'a'; c < 'a' + 20; ++c) {
    const bool kept = keys.push(std::string(1, c));
    EXPECT_EQ(kept, pushed.size() < kKeyBufferSize) << c;
    if (kept) pushed.emplace_back(1, c);
  }
  EXPECT_EQ(keys.size(), kKeyBufferSize);
  EXPECT_EQ(keys.take(), "a");
  EXPECT_TRUE(keys.push(std::string("\0H", 2)));  // taking one makes room for one, an arrow too
  std::vector<std::string> taken;
  while (!keys.empty()) taken.push_back(keys.take());
  pushed.erase(pushed.begin());
  pushed.emplace_back("\0H", 2);
  EXPECT_EQ(taken, pushed);
  keys.push("x");
  keys.clear();
  EXPECT_TRUE(keys.empty());
}

// Frames of the output's rate: the device stood at `before` at the last look and at `played` now,
// the timeline ends at `end`, and what the device has taken sounds on for `tail`.
TEST(OwnSoundWatch, SilencesALookWhoseTimeOurSoundReachedInto) {
  const struct {
    const char* what;
    std::int64_t before, played, end, tail;
    bool silenced;
  } cases[] = {
      {"nothing ever sounded", 1000, 9000, 0, 1024, false},
      {"sounding now", 1000, 2000, 5000, 1024, true},
      {"placed ahead of its moment", 1000, 1500, 20000, 1024, true},
      {"came and went between the looks", 1000, 9000, 3000, 1024, true},
      {"ended just before the last look, its tail after", 5500, 9000, 5000, 1024, true},
      {"ended a tail before the last look", 6024, 9000, 5000, 1024, false},
      {"ended long before the last look", 20000, 30000, 5000, 1024, false},
      {"ended at the last look, without a tail", 5000, 9000, 5000, 0, false},
      {"ended a frame after the last look, without a tail", 4999, 9000, 5000, 0, true},
  };
  for (const auto& c : cases) {
    OwnSoundWatch watch;
    watch.look(c.before, 0, c.tail);
    EXPECT_EQ(watch.look(c.played, c.end, c.tail), c.silenced) << c.what;
  }
  // The first look counts from the timeline's start, and each look from the one before.
  OwnSoundWatch watch;
  EXPECT_TRUE(watch.look(9000, 3000, 0)) << "a sound before the first look";
  EXPECT_FALSE(watch.look(12000, 3000, 0)) << "the same sound, over before the last look";
  EXPECT_TRUE(watch.look(20000, 15000, 0)) << "a sound between the two";
  EXPECT_FALSE(watch.look(25000, 15000, 0));
}

}  // namespace
}  // namespace fw
