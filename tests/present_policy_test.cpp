// When the window and the page show the screen: the decisions alone, state and look to action.
#include "platform/present_policy.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "platform/host.h"

namespace fw {
namespace {

// Frames per second, which ties the frame counts below to seconds: 9600 frames are the 0.2 s
// passed beside them to soundQueued, and 4800 are 0.1 s.
constexpr int kRate = 48000;
// One millisecond, or 48 frames at kRate. The policy is built with it and lookAt adds it to the
// heard frame; the expected times subtract it, so all three must use the same value.
constexpr double kEarly = 0.001;
// The least gap between live showings: after one at 1.0 s, a change seen at 1.004 waits until
// 1.008.
constexpr double kInterval = 0.008;

// A look at `now` with the sound heard up to `heard` (and heardFrameSoon kEarly after it).
PresentPolicy::Look lookAt(double now, double heard, bool changed, bool shownLost = false) {
  PresentPolicy::Look look;
  look.nowSeconds = now;
  look.heardFrame = heard;
  // The frame that will be heard kEarly from now. With 9552 heard this is 9600, so a picture tied
  // to frame 9600 is already due.
  look.heardFrameSoon = heard + kEarly * kRate;
  look.sampleRateHz = kRate;
  look.changed = changed;
  look.shownLost = shownLost;
  look.intervalSeconds = kInterval;
  return look;
}

// Each case gets a fresh policy and screen, so nothing held leaks from one row to the next. A
// row's `before` draws and queues sounds, then its single look is put to the policy.
TEST(PresentPolicy, DecidesWhatToShowAndWhenToLookAgain) {
  using Action = PresentPolicy::Action;
  // The screen was drawn (change 1) and shown at 1.0 s; `before` goes on from there.
  const struct {
    const char* what;
    // Null where the case needs nothing beyond the first showing.
    std::function<void(PresentPolicy&, Screen&)> before;
    PresentPolicy::Look look;
    Action action;
    std::uint64_t heldChange;  // the held picture shown: drawings after the one shown at 1.0 s
    // Not checked for showHeld rows, whose 0 is only a filler.
    double next;
  } cases[] = {
      {"nothing drawn since", nullptr, lookAt(2.0, 0, false), Action::none, 0, kNoDeadline},
      {"a change, the interval over", nullptr, lookAt(2.0, 0, true), Action::showLive, 0, 1.0 + kInterval},
      {"a change within the interval", nullptr, lookAt(1.004, 0, true), Action::none, 0, 1.0 + kInterval},
      {"drawn for a sound not yet heard",
       [](PresentPolicy& p, Screen& s) {
         s.setPoint(1, 1, 2);
         // At 1.05 s there are 9600 - 4800 = 4800 frames to go, 0.1 s, so the next look is at 1.15
         // less kEarly, 1.149.
         p.soundQueued(s, 9600, 1.0, 0.2);
       },
       lookAt(1.05, 4800, true), Action::none, 0, 1.05 + 4800.0 / kRate - kEarly},
      {"its sound heard (early by the waits' lateness)",
       [](PresentPolicy& p, Screen& s) {
         s.setPoint(1, 1, 2);
         p.soundQueued(s, 9600, 1.0, 0.2);
       },
       lookAt(1.2, 9600 - kEarly * kRate, true), Action::showHeld, 1, 0},
      {"its sound stalled past the slack",
       [](PresentPolicy& p, Screen& s) {
         s.setPoint(1, 1, 2);
         // No frame is ever heard here, so only the clock can release the picture: queued at 1.0,
         // due 0.2 later, plus the slack.
         p.soundQueued(s, 9600, 1.0, 0.2);
       },
       lookAt(1.0 + 0.2 + HeldPictures::kSlackSeconds, 0, true), Action::showHeld, 1, 0},
      {"a stalled sound: looked at again by its latest moment",
       [](PresentPolicy& p, Screen& s) {
         s.setPoint(1, 1, 2);
         // Frame 960000 is 20 s off by the frame count, so the clock's limit comes first and sets
         // the next look.
         p.soundQueued(s, 960000, 1.0, 0.2);
       },
       lookAt(1.1, 0, true), Action::none, 0, 1.0 + 0.2 + HeldPictures::kSlackSeconds},
      {"the display lost its picture while one waits",
       [](PresentPolicy& p, Screen& s) {
         s.setPoint(1, 1, 2);
         p.soundQueued(s, 9600, 1.0, 0.2);
       },
       lookAt(1.05, 4800, true, true), Action::reshow, 0, 1.05 + 4800.0 / kRate - kEarly},
      {"a live change waits behind a held picture",
       [](PresentPolicy& p, Screen& s) {
         s.setPoint(1, 1, 2);
         p.soundQueued(s, 9600, 1.0, 0.2);
         // Drawn after the sound was queued, so it is not in the held picture. Though the interval
         // ended at 1.008, showing it live at 1.1 would put the picture on screen ahead of its
         // sound.
         s.setPoint(2, 2, 3);
       },
       lookAt(1.1, 4800, true), Action::none, 0, 1.1 + 4800.0 / kRate - kEarly},
      {"two sounds heard: the newer picture",
       [](PresentPolicy& p, Screen& s) {
         s.setPoint(1, 1, 2);
         p.soundQueued(s, 4800, 1.0, 0.1);
         s.setPoint(2, 2, 3);
         // Both frames have been heard by the look, so the older picture is skipped and must not
         // stay waiting.
         p.soundQueued(s, 9600, 1.0, 0.2);
       },
       lookAt(1.3, 9600, true), Action::showHeld, 2, 0},
      {"nothing drawn for the sound: nothing held",
       [](PresentPolicy& p, Screen& s) { p.soundQueued(s, 9600, 1.0, 0.2); }, lookAt(1.05, 4800, false),
       Action::none, 0, kNoDeadline},
  };
  for (const auto& c : cases) {
    PresentPolicy policy(kEarly);
    Screen screen;
    screen.setPoint(0, 0, 1);
    const std::uint64_t shown = screen.changeCount();
    policy.shown(shown, 1.0);
    if (c.before) c.before(policy, screen);
    if (c.action != Action::showHeld) {
      // Asked before decide, while the policy is still as `before` left it.
      const double next = policy.nextSeconds(c.look);
      if (c.next == kNoDeadline) {
        EXPECT_EQ(next, kNoDeadline) << c.what;
      } else {
        EXPECT_NEAR(next, c.next, 1e-9) << c.what;
      }
    }
    const PresentPolicy::Decision decision = policy.decide(c.look);
    EXPECT_EQ(decision.action, c.action) << c.what;
    // Asserted, since the checks below read the held picture.
    ASSERT_EQ(decision.held.has_value(), c.action == Action::showHeld) << c.what;
    if (decision.held) {
      EXPECT_EQ(decision.held->change, shown + c.heldChange) << c.what;
      EXPECT_FALSE(policy.holding()) << c.what;
    }
  }
}

TEST(PresentPolicy, AShownPictureCountsFromItsMomentAndDroppingHeldShowsLive) {
  PresentPolicy policy(kEarly);
  Screen screen;
  screen.setPoint(0, 0, 1);
  policy.soundQueued(screen, 9600, 0.0, 0.2);
  ASSERT_TRUE(policy.holding());
  policy.dropHeld();  // the screen shown as it is now
  EXPECT_EQ(policy.decide(lookAt(0.01, 0, true)).action, PresentPolicy::Action::showLive);
  // The interval runs from this call, so whoever shows the screen must report it. From 0.01 the
  // next live showing is at 0.018, and the look at 0.012 gets none.
  policy.shown(screen.changeCount(), 0.01);
  EXPECT_EQ(policy.shownChange(), screen.changeCount());
  EXPECT_EQ(policy.decide(lookAt(0.012, 0, true)).action, PresentPolicy::Action::none);
  EXPECT_NEAR(policy.nextSeconds(lookAt(0.012, 0, true)), 0.01 + kInterval, 1e-12);
}

TEST(FrameWait, WaitsInRoundsAndFindsADeviceThatTakesNothingStalled) {
  using Step = FrameWait::Step;
  FrameWait there(4800);
  EXPECT_EQ(there.begin(4800, 1.0, kRate), Step::reached);

  FrameWait wait(48000);
  ASSERT_EQ(wait.begin(24000, 1.0, kRate, 0.5), Step::wait);
  // 24000 frames remain, 0.5 s; the stall allowance and the extra 0.5 given to begin are added to
  // that.
  EXPECT_DOUBLE_EQ(wait.deadlineSeconds(), 1.0 + 0.5 + FrameWait::kStallSeconds + 0.5);
  EXPECT_EQ(wait.end(48000), Step::reached);
  // The round began at 24000: 30000 is past that but short of the 48000 wanted, while 24000 again
  // is no progress.
  EXPECT_EQ(wait.end(30000), Step::wait) << "it moved: another round";
  EXPECT_EQ(wait.end(24000), Step::stalled) << "nothing taken in a whole round";
  // A new round measures from its own start. 18000 frames remain, 0.375 s, and 30000, which
  // counted as progress before, is now a stall.
  ASSERT_EQ(wait.begin(30000, 3.0, kRate), Step::wait);
  EXPECT_DOUBLE_EQ(wait.deadlineSeconds(), 3.0 + 18000.0 / kRate + FrameWait::kStallSeconds);
  EXPECT_EQ(wait.end(30000), Step::stalled);
}

// A wake time already reached or past still gives 1 ms, not 0, so a waiting loop cannot spin. Long
// waits are capped, 5000 s to 1000000 ms, and no deadline gives -1.
TEST(WaitMilliseconds, RoundsUpToAWholeMillisecondAndNeverSpins) {
  const struct {
    double now, wake, milliseconds;
  } cases[] = {
      {1.0, 1.0105, 11}, {0.0, 0.25, 250},     {1.0, 1.0000001, 1},    {1.0, 1.0, 1},
      {1.0, 0.5, 1},     {0.0, 5000.0, 1.0e6}, {1.0, kNoDeadline, -1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(waitMilliseconds(c.now, c.wake), c.milliseconds) << c.now << " to " << c.wake;
}

}  // namespace
}  // namespace fw
