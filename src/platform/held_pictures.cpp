/*
 * Queues copies of the screen as sounds are placed, then gives back the newest one whose sound has
 * been heard or is overdue.
 */
#include "platform/held_pictures.h"

#include <utility>

namespace fw {

void HeldPictures::hold(const Screen& screen, std::uint64_t shownChange, std::int64_t onsetFrame,
                        double nowSeconds, double heardInSeconds) {
  const std::uint64_t newest = pictures_.empty() ? shownChange : pictures_.back().change;
  if (screen.changeCount() == newest) return;  // nothing was drawn for this sound
  pictures_.push_back({std::make_unique<Screen::Pixels>(screen.pixels()), screen.changeCount(), onsetFrame,
                       nowSeconds + heardInSeconds + kSlackSeconds});
}

std::optional<HeldPictures::Picture> HeldPictures::takeDue(double nowSeconds, double heardFrame) {
  std::optional<Picture> due;
  // Only the front is tested, so a due picture waits behind an earlier one that is not.
  while (!pictures_.empty() && (nowSeconds >= pictures_.front().latestSeconds ||
                                heardFrame >= static_cast<double>(pictures_.front().onsetFrame))) {
    // Overwrites any older due picture: with onsets 100 and 200 and frame 250 heard, 200's is
    // returned.
    due = std::move(pictures_.front());
    pictures_.pop_front();
  }
  return due;
}

}  // namespace fw
