#include "sdl_host.h"

#include <SDL.h>
#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <cmath>

#include "hang_up_signal.h"
#include "platform/beep.h"
#include "platform/program_end.h"
#include "platform/screen.h"
#include "platform/time_of_day.h"
#include "sdl_keys.h"
#include "x11_display.h"

namespace fw {

namespace {

constexpr char kWindowTitle[] = "Fretwise";
constexpr char kSilentWindowTitle[] = "Fretwise (no sound)";
// Waits wake on whole milliseconds, rounded up, and SDL counts its timeouts in whole milliseconds
// too: they end about a millisecond late. Aiming that much early centres a held picture's showing
// on its note rather than just after it.
constexpr double kHeldPictureEarlySeconds = 0.001;
// The display is looked at for events at most this often by the waits' look around (handleEvents).
constexpr double kEventReadSeconds = 0.001;
// SDL's reading of events does more than take the display's: it turns a signal into its quit and
// hears an input method over its own connection, neither of which the waits block on. A signal that
// is taken while no wait blocks (by another thread, or between two waits) wakes a wait through its
// handler; anything else is read at least this often while the program runs, a wait or look after
// this long reading the events whatever it found. A tenth of a second: typing through an input
// method would show as a lag beyond that, and at this rate reading costs a few system calls a
// tenth of a second.
constexpr double kEventReadAnywaySeconds = 0.1;
// Pictures handed to the window ahead of their moments: at most this far ahead, and when it holds
// that much, the host sleeps until it holds this much less. The metronome then wakes for its
// pictures five times a second rather than for each of its seventy steps (at 150), and for each of
// its ticks; a key is still taken at once, since the wait wakes for it, and leaving shows what is
// held back at once. A fifth of a second held made the main thread 0.6 ms a second cheaper than a
// tenth.
constexpr double kAheadSeconds = 0.22;
constexpr double kAheadBatchSeconds = 0.2;

// SDL's own wait is woken by an event another thread posts; ours is not. Of those, a removed audio
// device is one to act on at once.
int wakeOnDeviceEvents(void* wakeup, SDL_Event* event) {
  if (event->type == SDL_AUDIODEVICEREMOVED) static_cast<Wakeup*>(wakeup)->signal();
  return 0;
}

}  // namespace

SdlHost::SdlHost()
    : audio_(wakeup_, start_),
      window_(audio_.hasSound() ? kWindowTitle : kSilentWindowTitle),
      present_(kHeldPictureEarlySeconds) {
  closeOnHangUp();
  x11::watchWindow(window_.sdlWindow());
  displayFd_ = wakeup_.fd() >= 0 ? x11::connectionFd() : -1;
  if (displayFd_ >= 0) {
    endSignalsWake_ = std::make_unique<EndSignalsWake>(wakeup_);
    SDL_AddEventWatch(&wakeOnDeviceEvents, &wakeup_);
  } else {
    wakeup_.alsoPostSdlEvent(SDL_RegisterEvents(1));  // SDL's own wait ends on its events
  }
  SDL_StartTextInput();
  // Nothing is shown yet: the program's first picture is, at once, when it first waits.
}

SdlHost::~SdlHost() {
  // Before the wake-up they signal goes.
  if (displayFd_ >= 0) SDL_DelEventWatch(&wakeOnDeviceEvents, &wakeup_);
  endSignalsWake_.reset();
}

void SdlHost::showTitle() {
  window_.setTitle(audio_.hasSound() ? kWindowTitle : kSilentWindowTitle);
}

void SdlHost::startSound() {
  if (audio_.started()) return;
  audio_.start();
  if (!audio_.hasSound()) showTitle();
}

void SdlHost::loseSound(const std::string& why) {
  audio_.lose(why);
  showTitle();
}

void SdlHost::attachScreen(const Screen& screen) {
  endAhead();
  screen_ = &screen;
  present_.dropHeld();
  window_.invalidate();
}

std::string SdlHost::pollKey() {
  handleEvents();
  presentIfDue();
  return keys_.take();
}

void SdlHost::waitForKey(double deadlineSeconds) {
  waitUntil(deadlineSeconds, [this] { return !keys_.empty(); });
}

double SdlHost::monotonicSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

void SdlHost::sleepUntil(double deadlineSeconds) {
  waitUntil(deadlineSeconds, [] { return false; });
}

std::string SdlHost::timeOfDay() {
  return localTimeOfDay();
}

void SdlHost::play(std::string_view /*macro*/, std::span<const Tone> tones) {
  if (tones.empty()) {
    handleEvents();
    presentIfDue();
    return;
  }
  const bool hadSound = audio_.hasSound();
  holdPictureFor(audio_.schedule(tones));
  if (hadSound && !audio_.hasSound()) showTitle();  // the idle device would not open again
  // Return a lead before the end, so the next string joins on without a gap.
  waitForFrame(audio_.endFrame() - 2 * audio_.bufferFrames());
}

double SdlHost::soundSeconds() {
  bool stalled = false;
  const double seconds = audio_.soundSeconds(monotonicSeconds(), FrameWait::kStallSeconds, stalled);
  if (!stalled) return seconds;
  loseSound("the audio device stopped");
  return audio_.soundSeconds(monotonicSeconds(), FrameWait::kStallSeconds, stalled);
}

void SdlHost::playAt(std::string_view /*macro*/, std::span<const Tone> tones, double startSeconds) {
  handleEvents();
  presentIfDue();
  if (tones.empty()) return;
  const bool hadSound = audio_.hasSound();
  audio_.scheduleAt(tones, static_cast<std::int64_t>(std::llround(startSeconds * audio_.sampleRateHz())));
  if (hadSound && !audio_.hasSound()) showTitle();  // the idle device would not open again
}

void SdlHost::chooseInput(std::string deviceName, bool hearWhileSounding) {
  capture_.choose(std::move(deviceName));
  hearWhileSounding_ = hearWhileSounding;
}

void SdlHost::playHeardAt(std::string_view macro, std::span<const Tone> tones, double startSeconds) {
  const std::int64_t endBefore = audio_.endFrame();
  playAt(macro, tones, startSeconds);
  ownSound_.placedHeard(endBefore, audio_.endFrame());
}

bool SdlHost::hear(std::vector<float>& samples) {
  // Events and pictures are left to the waits between two calls: each look at the X server's
  // queue costs several system calls, and listening hears fifty times a second.
  // What came in while the program's own sound played since the last call is not the guitar.
  // Our sound goes on for a device buffer after the device has taken it.
  const bool sounded = ownSound_.look(audio_.framesPlayed(), audio_.endFrame(), audio_.bufferFrames());
  if (sounded && !hearWhileSounding_) capture_.drop();
  return capture_.take(samples);
}

void SdlHost::beep() {
  play("", std::span(&kBeepTone, 1));
}

void SdlHost::waitForFrame(std::int64_t frame) {
  FrameWait wait(frame);
  for (;;) {
    if (!audio_.deviceOpen()) {
      const std::int64_t now = audio_.framesPlayed();
      waitUntil(monotonicSeconds() + audio_.framesToSeconds(frame - now), [] { return false; });
      if (audio_.framesPlayed() >= frame) return;
      continue;
    }
    const FrameWait::Step step = wait.begin(audio_.framesPlayed(), monotonicSeconds(), audio_.sampleRateHz(),
                                            audio_.startAllowanceSeconds());
    if (step == FrameWait::Step::reached) return;
    // The callback wakes the wait when it gets there; the deadline only catches a device that
    // has stopped taking sound.
    audio_.wakeAt(frame);
    try {
      waitUntil(wait.deadlineSeconds(),
                [&] { return !audio_.deviceOpen() || audio_.framesPlayed() >= frame; });
    } catch (...) {
      audio_.wakeAt(SdlAudio::noFrame);
      throw;
    }
    audio_.wakeAt(SdlAudio::noFrame);
    if (audio_.deviceOpen() && wait.end(audio_.framesPlayed()) == FrameWait::Step::stalled)
      loseSound("the audio device stopped");
  }
}

void SdlHost::waitUntil(double deadlineSeconds, const std::function<bool()>& done) {
  endAhead();
  for (;;) {
    handleEvents();
    presentIfDue();
    if (done()) return;
    const double now = monotonicSeconds();
    if (now >= deadlineSeconds) return;
    // Without a time limit, until an event comes.
    waitForEvents(static_cast<int>(waitMilliseconds(now, std::min(deadlineSeconds, nextPresentSeconds()))));
  }
}

void SdlHost::waitForEvents(int timeoutMs) {
  if (displayFd_ < 0) {
    SDL_Event event;
    const bool got = SDL_WaitEventTimeout(&event, timeoutMs) == 1;
    lastPumpSeconds_ = monotonicSeconds();  // the wait read the display's events on its way out
    if (got) handleEvent(event);
    return;
  }
  // What a flush or a reply since the last look read off the connection is not seen by a wait on it.
  if (x11::eventsHeld()) {
    displayToRead_ = true;
    return;
  }
  pollfd waits[2] = {{displayFd_, POLLIN, 0}, {wakeup_.fd(), POLLIN, 0}};
  const int ready = poll(waits, 2, timeoutMs);
  // Interrupted: a signal SDL may have turned into a quit. The display's errors and hang-up are
  // for Xlib to find, on SDL's reading.
  if ((ready < 0 && errno == EINTR) || waits[0].revents != 0) displayToRead_ = true;
  if (waits[1].revents != 0) wakeup_.drain();
  lastLookSeconds_ = monotonicSeconds();
}

void SdlHost::checkWindow() const {
  if (x11::windowDestroyed()) throw DisplayLost("the window was destroyed by another program");
}

void SdlHost::handleEvents() {
  checkWindow();
  readDisplay();
  // What other threads post (a removed audio device) is in SDL's queue at once.
  SDL_Event event;
  while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1) handleEvent(event);
  audio_.suspendIfIdle();
}

void SdlHost::readDisplay() {
  // Reading the display's events costs several system calls, looking whether there are any one;
  // the metronome looks around several times a step, and a look within a millisecond of the last
  // would find the same.
  const double now = monotonicSeconds();
  if (displayFd_ < 0) {
    if (now - lastPumpSeconds_ < kEventReadSeconds) return;
  } else if (!displayToRead_ && now - lastPumpSeconds_ < kEventReadAnywaySeconds) {
    if (now - lastLookSeconds_ < kEventReadSeconds) return;
    lastLookSeconds_ = now;
    if (!x11::eventsWaiting()) return;
  }
  SDL_PumpEvents();
  displayToRead_ = false;
  lastPumpSeconds_ = lastLookSeconds_ = now;
}

void SdlHost::handleEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      throw ProgramEnd{ProgramEnd::Reason::windowClosed, ""};
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) throw ProgramEnd{ProgramEnd::Reason::windowClosed, ""};
      window_.handleWindowEvent(event.window);
      break;
    case SDL_KEYDOWN:
      handleKeyDown(event.key.keysym, event.key.repeat != 0);
      break;
    case SDL_TEXTINPUT:
      for (std::string& key : typedKeys(event.text.text)) pushKey(std::move(key));
      break;
    case SDL_AUDIODEVICEREMOVED:
      if (event.adevice.iscapture == 0 && audio_.deviceOpen() && event.adevice.which == audio_.deviceId()) {
        loseSound("the audio device was removed");
      }
      break;
    case SDL_SYSWMEVENT:
      x11::windowDestroyed(event.syswm.msg);
      checkWindow();
      break;
    default:
      break;  // the audio's wake-up event (without a display of our own to wait on) only ends the wait
  }
}

void SdlHost::handleKeyDown(const SDL_Keysym& key, bool repeat) {
  // The window's own keys never reach the program.
  if (isFullScreenKey(key)) {
    if (!repeat) window_.toggleFullScreen();
    return;
  }
  std::string code = pcKeyCode(key.sym, key.mod);
  if (!code.empty()) pushKey(std::move(code));
}

void SdlHost::pushKey(std::string key) {
  keys_.push(std::move(key));
}

void SdlHost::holdPictureFor(std::int64_t onsetFrame) {
  endAhead();
  if (screen_ == nullptr) return;
  const double now = monotonicSeconds();
  const double heardIn = audio_.framesToSeconds(std::max<std::int64_t>(
      0, onsetFrame - static_cast<std::int64_t>(std::floor(audio_.audibleFrame(now)))));
  present_.soundQueued(*screen_, onsetFrame, now, heardIn);
}

bool SdlHost::liveChanged() const {
  return screen_ != nullptr &&
         (window_.needsWholePicture() || screen_->changeCount() != present_.shownChange());
}

PresentPolicy::Look SdlHost::presentLook() {
  PresentPolicy::Look look;
  look.nowSeconds = monotonicSeconds();
  look.heardFrame = audio_.audibleFrame(look.nowSeconds);
  look.heardFrameSoon = audio_.audibleFrame(look.nowSeconds + kHeldPictureEarlySeconds);
  look.sampleRateHz = audio_.sampleRateHz();
  look.changed = liveChanged();
  look.shownLost = window_.needsWholePicture();
  // Half a display frame. A whole one would hold back every change that comes less than a frame
  // after the last: the metronome at 150 steps its pendulum every 14.3 ms, and at 60 Hz (16.7 ms)
  // one step in six or seven was drawn over before it was shown, and every other step was shown
  // late by a wait of its own. At half a frame each step is shown as it is drawn, while a burst of
  // changes (a screen drawn in many small waits) is still sent at most twice a frame.
  look.intervalSeconds = window_.framePeriodSeconds() / 2;
  return look;
}

double SdlHost::nextPresentSeconds() {
  return present_.nextSeconds(presentLook());
}

void SdlHost::presentIfDue() {
  if (ahead_) return;  // changes go as the pictures of their moments
  const PresentPolicy::Decision decision = present_.decide(presentLook());
  switch (decision.action) {
    case PresentPolicy::Action::none:
      break;
    case PresentPolicy::Action::showHeld:
      show(*decision.held->pixels, decision.held->change, decision.held->onsetFrame);
      break;
    case PresentPolicy::Action::reshow:
      window_.refresh();  // exposed while a picture waits: what it showed, again
      break;
    case PresentPolicy::Action::showLive:
      show(screen_->pixels(), screen_->changeCount(), -1);
      break;
  }
}

void SdlHost::presentNow() {
  endAhead();
  present_.dropHeld();
  window_.invalidate();
  if (screen_ != nullptr) show(screen_->pixels(), screen_->changeCount(), -1);
}

void SdlHost::holdFinalScreen(double maxSeconds) {
  keys_.clear();  // only a key pressed from now on dismisses it
  try {
    waitForKey(monotonicSeconds() + maxSeconds);
  } catch (const ProgramEnd&) {
    // Closing the window is a way to dismiss it too.
  }
}

void SdlHost::showAhead(double soundSecondsAt, double wakeBySeconds) {
  const double now = monotonicSeconds();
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
  if (!ahead_) audio_.holdMore(true);
  ahead_ = true;
  aheadAtSeconds_ = at;
  if (at - now <= kAheadSeconds) return;
  window_.flush();
  waitAhead(std::min(at - kAheadSeconds + kAheadBatchSeconds, wakeBySeconds));
}

double SdlHost::soundHeldAheadSeconds() {
  // Asked before the first tick is placed: a device opened for it opens holding more at once. A
  // stream changed to hold more while it plays was heard to move what followed by 34 ms once.
  audio_.holdMore(true);
  return audio_.holdingMoreSeconds();
}

void SdlHost::endAhead() {
  if (!ahead_) return;
  ahead_ = false;
  // What is held back goes now; the picture drawn since, like any change, at the next present.
  window_.showAheadNow();
  audio_.holdMore(false);
}

void SdlHost::waitAhead(double deadlineSeconds) {
  for (;;) {
    handleEvents();
    if (!keys_.empty()) return;
    const double now = monotonicSeconds();
    if (now >= deadlineSeconds) return;
    waitForEvents(static_cast<int>(waitMilliseconds(now, deadlineSeconds)));
  }
}

void SdlHost::show(const Screen::Pixels& pixels, std::uint64_t change, std::int64_t onsetFrame,
                   double atSeconds) {
  // Rows last drawn in before the picture shown now are as the window shows them. A held picture
  // is older than the screen, so this may take in rows changed after it too: they are compared.
  SdlWindow::Rows rows;
  if (screen_ != nullptr) {
    for (int y = 0; y < kScreenHeight; ++y)
      rows[static_cast<std::size_t>(y)] = screen_->rowChangeCount(y) > present_.shownChange();
  } else {
    rows.set();
  }
  const bool ahead = atSeconds >= 0;
  const int rectangles =
      ahead ? window_.showAt(pixels, rows,
                             std::chrono::duration<double>(start_.time_since_epoch()).count() + atSeconds)
            : window_.show(pixels, rows);
  const double shownSeconds = monotonicSeconds();
  present_.shown(change, shownSeconds);
  if (trace_.on()) {
    // A picture handed over ahead, at its moment, beside the sound the clock puts there.
    const double shownAt = ahead ? atSeconds : shownSeconds;
    const double audible =
        audio_.audibleFrame(shownSeconds) + (shownAt - shownSeconds) * audio_.sampleRateHz();
    trace_.record(shownAt, audible, audio_.framesPlayed(), onsetFrame, rectangles);
  }
  checkWindow();  // drawing into a window that is gone shows up as an error on the way
  // The first picture is on its way to the display (show() flushes): now the sound.
  startSound();
}

}  // namespace fw
