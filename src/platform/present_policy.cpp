/*
 * Chooses between held pictures and live changes at each look, and works out when the host must
 * look again. A waiting held picture blocks live changes in both decide() and nextSeconds(), so
 * the host's sleep fits what the next look can do. FrameWait compares the device's played count at
 * a round's two ends.
 */
#include "platform/present_policy.h"

#include <algorithm>
#include <cmath>

#include "platform/host.h"

namespace fw {

PresentPolicy::Decision PresentPolicy::decide(const Look& look) {
  Decision decision;
  if (!held_.empty()) {
    decision.held = held_.takeDue(look.nowSeconds, look.heardFrameSoon);
    if (decision.held) {
      decision.action = Action::showHeld;
      return decision;
    }
    if (look.shownLost) decision.action = Action::reshow;
    return decision;
  }
  if (look.changed && look.nowSeconds >= lastShownSeconds_ + look.intervalSeconds)
    decision.action = Action::showLive;
  return decision;
}

double PresentPolicy::nextSeconds(const Look& look) const {
  if (!held_.empty()) {
    const HeldPictures::Picture& next = held_.next();
    const double framesToGo = static_cast<double>(next.onsetFrame) - look.heardFrame;
    // With 4800 frames to go at 48000 Hz and 0.02 s early this is 0.08 s from now, unless
    // latestSeconds comes first.
    return std::min(next.latestSeconds,
                    look.nowSeconds + std::max(0.0, framesToGo / look.sampleRateHz - earlySeconds_));
  }
  return look.changed ? lastShownSeconds_ + look.intervalSeconds : kNoDeadline;
}

FrameWait::Step FrameWait::begin(std::int64_t played, double nowSeconds, int sampleRateHz,
                                 double startAllowanceSeconds) {
  if (played >= frame_) return Step::reached;
  playedAtBegin_ = played;
  deadlineSeconds_ = nowSeconds + static_cast<double>(frame_ - played) / sampleRateHz + kStallSeconds +
                     startAllowanceSeconds;
  return Step::wait;
}

FrameWait::Step FrameWait::end(std::int64_t played) const {
  if (played >= frame_) return Step::reached;
  return played == playedAtBegin_ ? Step::stalled : Step::wait;
}

double waitMilliseconds(double nowSeconds, double wakeSeconds) {
  // Negated so that a NaN wake time also gives -1 instead of reaching the clamp.
  if (!(wakeSeconds < kNoDeadline)) return -1;
  return std::clamp(std::ceil((wakeSeconds - nowSeconds) * 1000.0), 1.0, 1.0e6);
}

}  // namespace fw
