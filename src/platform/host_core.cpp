#include "platform/host_core.h"

#include <algorithm>
#include <cmath>

#include "platform/beep.h"
#include "platform/program_end.h"
#include "platform/time_of_day.h"

namespace fw {

namespace {

// Asks the sound device to wake the wait at a frame for as long as the wait lasts, however it ends.
class WakeAtFrame {
 public:
  WakeAtFrame(SoundOut& sound, std::int64_t frame) : sound_(sound), wakes_(sound.wakeAt(frame)) {}
  ~WakeAtFrame() { sound_.wakeAt(SoundOut::kNoFrame); }
  WakeAtFrame(const WakeAtFrame&) = delete;
  WakeAtFrame& operator=(const WakeAtFrame&) = delete;
  bool wakes() const { return wakes_; }

 private:
  SoundOut& sound_;
  bool wakes_;
};

}  // namespace

HostCore::HostCore(const Devices& devices, double wakesLateSeconds)
    : clock_(devices.clock),
      keysIn_(devices.keys),
      frames_(devices.frames),
      sound_(devices.sound),
      input_(devices.input),
      wakesLateSeconds_(wakesLateSeconds),
      present_(wakesLateSeconds) {}

void HostCore::attachScreen(const Screen& screen) {
  endAhead();
  screen_ = &screen;
  present_.dropHeld();
  frames_.invalidate();
}

std::string HostCore::pollKey() {
  lookAround();
  return keys_.take();
}

void HostCore::waitForKey(double deadlineSeconds) {
  waitUntil(deadlineSeconds, [this] { return !keys_.empty(); });
}

void HostCore::sleepUntil(double deadlineSeconds) {
  waitUntil(deadlineSeconds, [] { return false; });
}

void HostCore::play(std::string_view /*macro*/, std::span<const Tone> tones) {
  if (tones.empty()) {
    lookAround();
    return;
  }
  holdPictureFor(sound_.schedule(tones));
  // Return a lead before the end, so the next string joins on without a gap.
  waitForFrame(sound_.endFrame() - sound_.returnLeadFrames());
}

void HostCore::beep() {
  play("", std::span(&kBeepTone, 1));
}

double HostCore::soundSeconds() {
  return sound_.soundSeconds(clock_.nowSeconds(), FrameWait::kStallSeconds);
}

std::string HostCore::timeOfDay() {
  // The system's clock and time zone; in the page, the browser's (emscripten's C library asks it).
  return localTimeOfDay();
}

void HostCore::playAt(std::string_view /*macro*/, std::span<const Tone> tones, double startSeconds) {
  lookAround();
  if (tones.empty()) return;
  sound_.scheduleAt(tones, static_cast<std::int64_t>(std::llround(startSeconds * sound_.sampleRateHz())));
}

void HostCore::playHeardAt(std::string_view macro, std::span<const Tone> tones, double startSeconds) {
  const std::int64_t endBefore = sound_.endFrame();
  playAt(macro, tones, startSeconds);
  ownSound_.placedHeard(endBefore, sound_.endFrame());
}

bool HostCore::hearsWhileSounding() {
  return input_.hearWhileSounding();
}

bool HostCore::hear(std::vector<float>& samples) {
  // The screens that listen say "No sound input" by what the first look returns, so the user's
  // answer is waited for, drawing and sounding meanwhile. A key ends the wait too (the question may
  // be left unanswered); the program then goes on as if the input were coming.
  const auto answered = [this] { return !input_.asking() || !keys_.empty(); };
  if (!answered()) waitUntil(kNoDeadline, answered);
  return hearWithoutWaiting(samples);
}

bool HostCore::hearWithoutWaiting(std::vector<float>& samples) {
  // Events and pictures are left to the waits between two calls: listening hears fifty times a
  // second, and a look at the display can cost several system calls.
  // What came in while the program's own sound played since the last call is not the guitar.
  const bool sounded = ownSound_.look(sound_.framesPlayed(), sound_.endFrame(), sound_.tailFrames());
  if (sounded && !input_.hearWhileSounding()) input_.drop();
  return input_.take(samples);
}

void HostCore::presentNow() {
  endAhead();
  present_.dropHeld();
  frames_.invalidate();
  if (screen_ != nullptr) show(screen_->pixels(), screen_->changeCount(), -1);
}

void HostCore::holdFinalScreen(double maxSeconds) {
  keys_.clear();  // only a key pressed from now on dismisses it
  try {
    waitForKey(clock_.nowSeconds() + maxSeconds);
  } catch (const ProgramEnd&) {
    // Closing the window is a way to dismiss it too.
  }
}

void HostCore::showAhead(double soundSecondsAt, double wakeBySeconds) {
  const double now = clock_.nowSeconds();
  const double at = now + (soundSecondsAt - soundSeconds());
  if (screen_ != nullptr && liveChanged()) {
    // The picture drawn since the last call, for its moment; or, on the first, whatever was drawn
    // before, now.
    if (ahead_) {
      show(screen_->pixels(), screen_->changeCount(), -1, aheadAtSeconds_);
    } else {
      present_.dropHeld();
      show(screen_->pixels(), screen_->changeCount(), -1);
    }
  }
  if (!ahead_) sound_.holdMore(true);
  ahead_ = true;
  aheadAtSeconds_ = at;
  if (at - now <= kAheadSeconds) return;
  frames_.flush();
  waitAhead(std::min(at - kAheadSeconds + kAheadBatchSeconds, wakeBySeconds));
}

double HostCore::soundHeldAheadSeconds() {
  // Asked before the first tick is placed: a device opened for it opens holding more at once. A
  // stream changed to hold more while it plays was heard to move what followed by 34 ms once.
  return sound_.holdMore(true);
}

void HostCore::endAhead() {
  if (!ahead_) return;
  ahead_ = false;
  // What is held back goes now; the picture drawn since, like any change, at the next present.
  frames_.showAheadNow();
  sound_.holdMore(false);
}

void HostCore::waitAhead(double deadlineSeconds) {
  for (;;) {
    takeInput();
    if (!keys_.empty()) return;
    const double now = clock_.nowSeconds();
    if (now >= deadlineSeconds) return;
    keysIn_.waitForInput(keys_, waitMilliseconds(now, deadlineSeconds));
  }
}

void HostCore::takeInput() {
  keysIn_.takeKeys(keys_);
  sound_.service();
}

void HostCore::lookAround() {
  takeInput();
  presentIfDue();
}

void HostCore::waitUntil(double deadlineSeconds, const std::function<bool()>& done) {
  endAhead();
  for (;;) {
    lookAround();
    if (done()) return;
    const double now = clock_.nowSeconds();
    if (now >= deadlineSeconds) return;
    const double wake =
        std::min({deadlineSeconds, present_.nextSeconds(presentLook()), sound_.serviceBySeconds(now)});
    // Without a time limit, until something comes in.
    keysIn_.waitForInput(keys_, waitMilliseconds(now, wake));
  }
}

void HostCore::waitForFrame(std::int64_t frame) {
  FrameWait wait(frame);
  const auto reached = [&] { return sound_.framesPlayed() >= frame; };
  for (;;) {
    if (!sound_.running()) {
      // The clock counts the frames: as long as they take.
      waitUntil(clock_.nowSeconds() + framesToSeconds(frame - sound_.framesPlayed()), [] { return false; });
      if (reached()) return;
      continue;
    }
    if (wait.begin(sound_.framesPlayed(), clock_.nowSeconds(), sound_.sampleRateHz(),
                   sound_.startAllowanceSeconds()) == FrameWait::Step::reached)
      return;
    {
      // A device that wakes the wait when it gets there is waited for until the round's end, which
      // only catches one that has stopped taking sound; any other is looked at when the frame is
      // due by the clock.
      const WakeAtFrame wake(sound_, frame);
      const auto over = [&] { return !sound_.running() || reached(); };
      while (!over() && clock_.nowSeconds() < wait.deadlineSeconds()) {
        double until = wait.deadlineSeconds();
        if (!wake.wakes())
          until = std::min(until, clock_.nowSeconds() + framesToSeconds(frame - sound_.framesPlayed()));
        waitUntil(until, over);
      }
    }
    if (!sound_.running()) continue;
    const FrameWait::Step step = wait.end(sound_.framesPlayed());
    if (step == FrameWait::Step::reached) return;
    if (step == FrameWait::Step::stalled) {
      sound_.stalled();
      if (sound_.running()) return;
    }
  }
}

void HostCore::holdPictureFor(std::int64_t onsetFrame) {
  endAhead();
  if (screen_ == nullptr) return;
  const double now = clock_.nowSeconds();
  const double heardIn = framesToSeconds(std::max<std::int64_t>(
      0, onsetFrame - static_cast<std::int64_t>(std::floor(sound_.audibleFrame(now)))));
  present_.soundQueued(*screen_, onsetFrame, now, heardIn);
}

bool HostCore::liveChanged() {
  return screen_ != nullptr &&
         (frames_.needsWholePicture() || screen_->changeCount() != present_.shownChange());
}

PresentPolicy::Look HostCore::presentLook() {
  PresentPolicy::Look look;
  look.nowSeconds = clock_.nowSeconds();
  look.heardFrame = sound_.audibleFrame(look.nowSeconds);
  look.heardFrameSoon =
      wakesLateSeconds_ > 0 ? sound_.audibleFrame(look.nowSeconds + wakesLateSeconds_) : look.heardFrame;
  look.sampleRateHz = sound_.sampleRateHz();
  look.changed = liveChanged();
  look.shownLost = frames_.needsWholePicture();
  look.intervalSeconds = frames_.showIntervalSeconds();
  return look;
}

void HostCore::presentIfDue() {
  if (ahead_) return;  // changes go as the pictures of their moments
  const PresentPolicy::Decision decision = present_.decide(presentLook());
  switch (decision.action) {
    case PresentPolicy::Action::none:
      break;
    case PresentPolicy::Action::showHeld:
      show(*decision.held->pixels, decision.held->change, decision.held->onsetFrame);
      break;
    case PresentPolicy::Action::reshow:
      frames_.reshow();  // lost while a picture waits for its sound: what was shown, again
      break;
    case PresentPolicy::Action::showLive:
      show(screen_->pixels(), screen_->changeCount(), -1);
      break;
  }
}

void HostCore::show(const Screen::Pixels& pixels, std::uint64_t change, std::int64_t onsetFrame,
                    double atSeconds) {
  // Rows last drawn in before the picture shown now are as the display shows them. A held picture
  // is older than the screen, so this may take in rows changed after it too: they are compared.
  ScreenRows rows;
  if (screen_ != nullptr) {
    for (int y = 0; y < kScreenHeight; ++y)
      rows[static_cast<std::size_t>(y)] = screen_->rowChangeCount(y) > present_.shownChange();
  } else {
    rows.set();
  }
  present_.shown(change, frames_.show({pixels, rows, onsetFrame, atSeconds}));
}

}  // namespace fw
