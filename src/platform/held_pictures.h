#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>

#include "platform/screen.h"

namespace fw {

// Pictures drawn for sounds not yet heard, oldest first, for a host that shows the screen: the
// screen changed, then play() queued a sound, and that picture is shown when the sound's first
// frame is heard, or at its latest moment should the sound stall. How far the sound has been heard
// is the host's to say.
class HeldPictures {
 public:
  // Shown this long after its sound was due at the latest.
  static constexpr double kSlackSeconds = 0.25;

  struct Picture {
    std::unique_ptr<Screen::Pixels> pixels;
    std::uint64_t change = 0;     // the screen's change count it shows
    std::int64_t onsetFrame = 0;  // shown when this frame is heard
    double latestSeconds = 0;     // or by then
  };

  // Keeps the screen as it is now for the sound from onsetFrame, heard in heardInSeconds; nothing
  // when the screen has not changed since the newest picture held, or else since the one shown
  // (shownChange).
  void hold(const Screen& screen, std::uint64_t shownChange, std::int64_t onsetFrame, double nowSeconds,
            double heardInSeconds);
  // Takes every picture whose sound is heard by heardFrame or whose latest moment has come, and
  // returns the newest of them: the sounds of the others are over.
  std::optional<Picture> takeDue(double nowSeconds, double heardFrame);

  bool empty() const { return pictures_.empty(); }
  const Picture& next() const { return pictures_.front(); }
  void clear() { pictures_.clear(); }

 private:
  std::deque<Picture> pictures_;
};

}  // namespace fw
