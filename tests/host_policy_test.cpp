// The decisions every host shares, apart from the devices they are made for.
#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/folder_seeding.h"
#include "platform/key_buffer.h"
#include "platform/own_sound_watch.h"
#include "platform/program_ending.h"
#include "platform/time_of_day.h"

namespace fw {
namespace {

// The text depends only on the second within the day, so whole days drop out: 3 * 86400 + 61
// leaves 61, written "00:01:01". The negative case matters because the C++ remainder of -1 is -1,
// not 86399; a plain remainder would not give "23:59:59".
TEST(TimeOfDay, WritesTheTwentyFourHourClockAndGoesRoundAtMidnight) {
  const struct {
    long long second;
    const char* text;
  } cases[] = {
      {0, "00:00:00"},
      {12 * 3600 + 34 * 60 + 56, "12:34:56"},
      {kSecondsPerDay - 1, "23:59:59"},
      {kSecondsPerDay, "00:00:00"},           // a run that passes midnight
      {3 * kSecondsPerDay + 61, "00:01:01"},  // days of it
      {-1, "23:59:59"},                       // counted back from midnight
  };
  for (const auto& c : cases) EXPECT_EQ(timeOfDayText(c.second), c.text) << c.second;
}

TEST(TimeOfDay, ReadsOnlyAWholeTimeOfDay) {
  const struct {
    const char* text;
    // -1 stands for a text that is refused. It cannot be mistaken for a time, since midnight is 0
    // and the last second of the day is kSecondsPerDay - 1.
    int second;
  } cases[] = {
      {"00:00:00", 0},
      {"23:59:59", kSecondsPerDay - 1},
      {"07:05:03", 7 * 3600 + 5 * 60 + 3},
      {"24:00:00", -1},
      {"12:60:00", -1},
      {"12:00:60", -1},
      {"12:00", -1},
      {"12:00:00x", -1},
      {"12-00-00", -1},
      {"ab:cd:ef", -1},
      {"-1:00:00", -1},
      {"", -1},
  };
  for (const auto& c : cases) EXPECT_EQ(parseTimeOfDay(c.text), c.second) << c.text;
  // 45296 is 12 * 3600 + 34 * 60 + 56, so it goes out as "12:34:56" and must come back as the same
  // number.
  EXPECT_EQ(parseTimeOfDay(timeOfDayText(45296)), 45296);
  // The local time differs from run to run, so only its form can be checked: a text the parser
  // refuses would give -1.
  EXPECT_GE(parseTimeOfDay(localTimeOfDay()), 0) << localTimeOfDay();
}

TEST(KeyBuffer, HoldsAKeyboardBuffersWorthOldestFirstAndDropsTheRest) {
  KeyBuffer keys;
  EXPECT_EQ(keys.take(), "");
  std::vector<std::string> pushed;
  for (char c = 'a'; c < 'a' + 20; ++c) {
    const bool kept = keys.push(std::string(1, c));
    // pushed holds only the keys that were kept, so its size before this key is added is also the
    // buffer's. Once it reaches kKeyBufferSize it stops growing, and each further push must be
    // refused.
    EXPECT_EQ(kept, pushed.size() < kKeyBufferSize) << c;
    if (kept) pushed.emplace_back(1, c);
  }
  EXPECT_EQ(keys.size(), kKeyBufferSize);
  EXPECT_EQ(keys.take(), "a");
  // The length is given because the key begins with a zero byte: built from the literal alone, the
  // string would end there and be empty.
  EXPECT_TRUE(keys.push(std::string("\0H", 2)));  // taking one makes room for one, an arrow too
  std::vector<std::string> taken;
  while (!keys.empty()) taken.push_back(keys.take());
  // The same changes are made to the expected list: "a" was taken from the front, and the two-byte
  // key went in at the back.
  pushed.erase(pushed.begin());
  pushed.emplace_back("\0H", 2);
  EXPECT_EQ(taken, pushed);
  // The loop above emptied the buffer, so a key is put in to give clear() something to remove.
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
    // This look only sets where the next one counts from, so its result is not checked.
    watch.look(c.before, 0, c.tail);
    // The sound reaches in when end + tail lies past before: 5000 + 1024 = 6024 is past 5500, but
    // not past 6024 itself. An end of 0 means no sound at all, and its tail must not count, though
    // 0 + 1024 is past 1000.
    EXPECT_EQ(watch.look(c.played, c.end, c.tail), c.silenced) << c.what;
  }
  // The first look counts from the timeline's start, and each look from the one before.
  OwnSoundWatch watch;
  EXPECT_TRUE(watch.look(9000, 3000, 0)) << "a sound before the first look";
  // The look before stood at 9000, past the sound's end at 3000.
  EXPECT_FALSE(watch.look(12000, 3000, 0)) << "the same sound, over before the last look";
  EXPECT_TRUE(watch.look(20000, 15000, 0)) << "a sound between the two";
  EXPECT_FALSE(watch.look(25000, 15000, 0));
}

// What a folder is given: the files it lacks, each from the first source that has it.
TEST(FolderSeeding, CopiesWhatTheFolderLacksFromTheFirstSourceThatHasIt) {
  using Names = std::set<std::string_view>;
  const struct {
    const char* what;
    Names inFolder;
    std::vector<Names> sources;
    // The copies are expected in the order of the files, not of the sources: "fretw.sng" from
    // source 1 comes before "fretw.sup" from source 0.
    std::vector<SeedCopy> copies;
  } cases[] = {
      {"an empty folder, one source", {}, {{"fretw.sng", "fretw.sup"}}, {{"fretw.sng", 0}, {"fretw.sup", 0}}},
      {"what is there stays", {"fretw.sng"}, {{"fretw.sng", "fretw.sup"}}, {{"fretw.sup", 0}}},
      {"a full folder", {"fretw.sng", "fretw.sup"}, {{"fretw.sng", "fretw.sup"}}, {}},
      {"the first source that has it",
       {},
       {{"fretw.sup"}, {"fretw.sng", "fretw.sup"}},
       {{"fretw.sng", 1}, {"fretw.sup", 0}}},
      {"a file no source has is left out", {}, {{"fretw.sup"}}, {{"fretw.sup", 0}}},
      {"no sources", {}, {}, {}},
  };
  for (const auto& c : cases) {
    // The plan is made from answers to these two questions, so no real folder is needed. at()
    // throws if a source beyond the count is asked for.
    const std::vector<SeedCopy> copies = planSeeding(
        [&](std::string_view name) { return c.inFolder.contains(name); }, c.sources.size(),
        [&](std::size_t source, std::string_view name) { return c.sources.at(source).contains(name); });
    // This has to stop the test on a mismatch, as the loop below indexes both lists by the size of
    // one.
    ASSERT_EQ(copies.size(), c.copies.size()) << c.what;
    for (std::size_t i = 0; i < copies.size(); ++i) {
      EXPECT_EQ(copies[i].name, c.copies[i].name) << c.what;
      EXPECT_EQ(copies[i].source, c.copies[i].source) << c.what;
    }
  }
}

// How each way out of the program is told: the hosts end by this alone.
TEST(ProgramEnding, TellsTheProgramsOwnEndAStopAndAFailureApart) {
  // Taking the argument by value with auto keeps its own type in the exception pointer, so
  // endingOf can tell a ProgramEnd, a standard exception and a plain int apart.
  const auto endingOfThrown = [](auto thrown) { return endingOf(std::make_exception_ptr(thrown)); };
  const struct {
    const char* what;
    Ending ending;
    Ending::Kind kind;
    // A failure carries quit here too, so the reason alone does not tell it from a real quit; the
    // kind does.
    ProgramEnd::Reason reason;
    const char* message;
  } cases[] = {
      {"quit", endingOfThrown(ProgramEnd{ProgramEnd::Reason::quit, ""}), Ending::Kind::finished,
       ProgramEnd::Reason::quit, ""},
      {"the window closed", endingOfThrown(ProgramEnd{ProgramEnd::Reason::windowClosed, ""}),
       Ending::Kind::finished, ProgramEnd::Reason::windowClosed, ""},
      {"the script ran out", endingOfThrown(ProgramEnd{ProgramEnd::Reason::scriptEnded, ""}),
       Ending::Kind::finished, ProgramEnd::Reason::scriptEnded, ""},
      {"a fatal stop", endingOfThrown(ProgramEnd{ProgramEnd::Reason::stop, "Out of memory"}),
       Ending::Kind::stopped, ProgramEnd::Reason::stop, "Out of memory"},
      {"a failure", endingOfThrown(std::runtime_error("disk on fire")), Ending::Kind::failed,
       ProgramEnd::Reason::quit, "disk on fire"},
      {"a failure that is no exception of the library's", endingOfThrown(42), Ending::Kind::failed,
       ProgramEnd::Reason::quit, "an unknown failure"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.ending.kind, c.kind) << c.what;
    EXPECT_EQ(c.ending.reason, c.reason) << c.what;
    EXPECT_EQ(c.ending.message, c.message) << c.what;
  }
}

}  // namespace
}  // namespace fw
