#pragma once

#include <cstdint>
#include <optional>

#include "platform/held_pictures.h"
#include "platform/screen.h"

namespace fw {

// When a host that shows the screen shows it, the same in the window and the page; the host only
// tells what it sees at each look and carries out what it is told.
//
// A picture drawn for a sound (the screen changed, then play() queued the sound) is held until that
// sound is heard (HeldPictures); any other change is shown at once, at most once an interval, once
// no held picture is waiting before it. The host looks whenever it takes events or waits, and
// sleeps no later than nextSeconds() says.
class PresentPolicy {
 public:
  // earlySeconds: how long before its sound is heard a held picture is aimed at, for a host whose
  // waits end that much late.
  explicit PresentPolicy(double earlySeconds = 0) : earlySeconds_(earlySeconds) {}

  // What the host sees at a look.
  struct Look {
    double nowSeconds = 0;
    double heardFrame = 0;      // the sound's frame being heard now
    double heardFrameSoon = 0;  // the frame heard earlySeconds from now
    int sampleRateHz = 48000;
    bool changed = false;        // the screen differs from what is shown, or nothing is shown yet
    bool shownLost = false;      // the display lost what it showed (a window uncovered)
    double intervalSeconds = 0;  // the least time between two showings of live changes
  };

  enum class Action {
    none,
    showHeld,  // show the held picture handed over
    reshow,    // show again what is shown: a picture waits for its sound meanwhile
    showLive,  // show the screen as it is
  };
  struct Decision {
    Action action = Action::none;
    std::optional<HeldPictures::Picture> held;  // showHeld's
  };

  // A sound was queued from onsetFrame, heard in heardInSeconds: the screen as drawn for it is held.
  void soundQueued(const Screen& screen, std::int64_t onsetFrame, double nowSeconds, double heardInSeconds) {
    held_.hold(screen, shownChange_, onsetFrame, nowSeconds, heardInSeconds);
  }
  // What to show at this look, if anything. The host tells shown() once it has.
  Decision decide(const Look& look);
  // When the next look is due, at the latest.
  double nextSeconds(const Look& look) const;
  // A picture of the screen's change count `change` was shown at nowSeconds.
  void shown(std::uint64_t change, double nowSeconds) {
    shownChange_ = change;
    lastShownSeconds_ = nowSeconds;
  }
  // The held pictures are dropped: a new screen, or the screen shown as it is now.
  void dropHeld() { held_.clear(); }

  std::uint64_t shownChange() const { return shownChange_; }
  bool holding() const { return !held_.empty(); }

 private:
  double earlySeconds_;
  HeldPictures held_;
  std::uint64_t shownChange_ = 0;
  double lastShownSeconds_ = -1.0;
};

// A wait for the sound device to reach a frame, in rounds: each round waits as long as the frames
// still to go need and a stall's allowance more; a round at whose end the device has taken nothing
// more finds it stalled. The host waits each round through, waking as it likes, and, at a stall,
// lets the device go (the window) or gives up waiting for it (the page).
class FrameWait {
 public:
  // A device that takes no sound for this long beyond what the notes needed has stalled.
  static constexpr double kStallSeconds = 1.0;

  enum class Step { reached, wait, stalled };

  explicit FrameWait(std::int64_t frame) : frame_(frame) {}

  // Starts a round at nowSeconds with the device at `played`: reached, or wait until
  // deadlineSeconds() (startAllowanceSeconds: what a device just opened may take to start).
  Step begin(std::int64_t played, double nowSeconds, int sampleRateHz, double startAllowanceSeconds = 0);
  // Ends the round with the device at `played`: reached, stalled, or wait for another round.
  Step end(std::int64_t played) const;
  double deadlineSeconds() const { return deadlineSeconds_; }
  std::int64_t frame() const { return frame_; }

 private:
  std::int64_t frame_;
  std::int64_t playedAtBegin_ = 0;
  double deadlineSeconds_ = 0;
};

// How long a wait that is to end at wakeSeconds blocks in the system, in the whole milliseconds
// system waits count: rounded up, since waking a little late is harmless and waking early would
// spin, at least one and at most a thousand seconds (a wait woken then only waits again); -1, no
// time limit, for kNoDeadline.
double waitMilliseconds(double nowSeconds, double wakeSeconds);

}  // namespace fw
