#include "platform/held_pictures.h"

#include <gtest/gtest.h>

namespace fw {
namespace {

// Two notes queued one after the other, each after its own drawing, as a scale does.
struct TwoNotes {
  Screen screen;
  HeldPictures held;
  std::uint64_t first = 0;
  std::uint64_t second = 0;

  TwoNotes() {
    screen.setPoint(1, 1, 15);
    first = screen.changeCount();
    held.hold(screen, 0, 1000, 10.0, 0.1);
    screen.setPoint(2, 2, 15);
    second = screen.changeCount();
    held.hold(screen, 0, 2000, 10.0, 0.2);
  }
};

TEST(HeldPictures, EachPictureWaitsForItsNoteOrItsLatestMoment) {
  struct Case {
    const char* what;
    double now;
    double heardFrame;
    int shown;               // 0 none, 1 the first note's picture, 2 the second's
    std::int64_t nextOnset;  // of the picture still held first, 0 when none is
  };
  const Case cases[] = {
      {"neither note heard yet", 10.05, 999, 0, 1000},
      {"the first note heard", 10.05, 1000, 1, 2000},
      {"both heard at once: only the newest is shown", 10.05, 2000, 2, 0},
      {"the sound stalled past the first's latest moment", 10.0 + 0.1 + HeldPictures::kSlackSeconds, 0, 1,
       2000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TwoNotes notes;
    const auto due = notes.held.takeDue(c.now, c.heardFrame);
    ASSERT_EQ(due.has_value(), c.shown != 0);
    if (due) {
      EXPECT_EQ(due->change, c.shown == 1 ? notes.first : notes.second);
    }
    EXPECT_EQ(notes.held.empty() ? 0 : notes.held.next().onsetFrame, c.nextOnset);
  }
}

TEST(HeldPictures, NothingIsHeldForANoteWhenNothingWasDrawnForIt) {
  TwoNotes notes;
  notes.held.hold(notes.screen, 0, 3000, 10.0, 0.3);  // no drawing since the second note's picture
  EXPECT_EQ(notes.held.takeDue(10.0, 3000)->change, notes.second);
  EXPECT_TRUE(notes.held.empty());

  HeldPictures held;
  held.hold(notes.screen, notes.screen.changeCount(), 1000, 10.0, 0.1);  // already shown
  EXPECT_TRUE(held.empty());
}

}  // namespace
}  // namespace fw
