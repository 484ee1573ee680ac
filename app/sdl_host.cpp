#include "sdl_host.h"

#include <SDL.h>
#include <poll.h>

#include <cerrno>

#include "hang_up_signal.h"
#include "platform/program_end.h"
#include "platform/screen.h"
#include "sdl_keys.h"
#include "x11_display.h"

namespace fw {

namespace {

constexpr char kWindowTitle[] = "Fretwise";
constexpr char kSilentWindowTitle[] = "Fretwise (no sound)";
// Waits wake on whole milliseconds, rounded up, and SDL counts its timeouts in whole milliseconds
// too: they end about a millisecond late. Aiming that much early centres a held picture's showing
// on its note rather than just after it.
constexpr double kWaitsLateSeconds = 0.001;
// The display is looked at for events at most this often by the waits' look around (takeKeys).
constexpr double kEventReadSeconds = 0.001;
// SDL's reading of events does more than take the display's: it turns a signal into its quit and
// hears an input method over its own connection, neither of which the waits block on. A signal that
// is taken while no wait blocks (by another thread, or between two waits) wakes a wait through its
// handler; anything else is read at least this often while the program runs, a wait or look after
// this long reading the events whatever it found. A tenth of a second: typing through an input
// method would show as a lag beyond that, and at this rate reading costs a few system calls a
// tenth of a second.
constexpr double kEventReadAnywaySeconds = 0.1;

// SDL's own wait is woken by an event another thread posts; ours is not. Of those, a removed audio
// device is one to act on at once.
int wakeOnDeviceEvents(void* wakeup, SDL_Event* event) {
  if (event->type == SDL_AUDIODEVICEREMOVED) static_cast<Wakeup*>(wakeup)->signal();
  return 0;
}

}  // namespace

SdlDevices::SdlDevices()
    : audio_(wakeup_, start_), window_(audio_.hasSound() ? kWindowTitle : kSilentWindowTitle) {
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

SdlDevices::~SdlDevices() {
  // Before the wake-up they signal goes.
  if (displayFd_ >= 0) SDL_DelEventWatch(&wakeOnDeviceEvents, &wakeup_);
  endSignalsWake_.reset();
}

void SdlDevices::showTitle() {
  window_.setTitle(audio_.hasSound() ? kWindowTitle : kSilentWindowTitle);
}

void SdlDevices::startSound() {
  if (audio_.started()) return;
  audio_.start();
  if (!audio_.hasSound()) showTitle();
}

void SdlDevices::loseSound(const std::string& why) {
  audio_.lose(why);
  showTitle();
}

double SdlDevices::nowSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

std::int64_t SdlDevices::schedule(std::span<const Tone> tones) {
  const bool hadSound = audio_.hasSound();
  const std::int64_t onset = audio_.schedule(tones);
  if (hadSound && !audio_.hasSound()) showTitle();  // the idle device would not open again
  return onset;
}

void SdlDevices::scheduleAt(std::span<const Tone> tones, std::int64_t startFrame) {
  const bool hadSound = audio_.hasSound();
  audio_.scheduleAt(tones, startFrame);
  if (hadSound && !audio_.hasSound()) showTitle();  // the idle device would not open again
}

double SdlDevices::soundSeconds(double nowSeconds, double stallSeconds) {
  bool stalled = false;
  const double seconds = audio_.soundSeconds(nowSeconds, stallSeconds, stalled);
  if (!stalled) return seconds;
  loseSound("the audio device stopped");
  return audio_.soundSeconds(nowSeconds, stallSeconds, stalled);
}

bool SdlDevices::wakeAt(std::int64_t frame) {
  static_assert(kNoFrame == SdlAudio::noFrame);
  audio_.wakeAt(frame);
  return true;
}

void SdlDevices::chooseInput(std::string deviceName, bool hearWhileSounding) {
  capture_.choose(std::move(deviceName));
  hearWhileSounding_ = hearWhileSounding;
}

void SdlDevices::waitForInput(KeyBuffer& keys, double timeoutMs) {
  const int timeout = static_cast<int>(timeoutMs);
  if (displayFd_ < 0) {
    SDL_Event event;
    const bool got = SDL_WaitEventTimeout(&event, timeout) == 1;
    lastPumpSeconds_ = nowSeconds();  // the wait read the display's events on its way out
    if (got) handleEvent(event, keys);
    return;
  }
  // What a flush or a reply since the last look read off the connection is not seen by a wait on it.
  if (x11::eventsHeld()) {
    displayToRead_ = true;
    return;
  }
  pollfd waits[2] = {{displayFd_, POLLIN, 0}, {wakeup_.fd(), POLLIN, 0}};
  const int ready = poll(waits, 2, timeout);
  // Interrupted: a signal SDL may have turned into a quit. The display's errors and hang-up are
  // for Xlib to find, on SDL's reading.
  if ((ready < 0 && errno == EINTR) || waits[0].revents != 0) displayToRead_ = true;
  if (waits[1].revents != 0) wakeup_.drain();
  lastLookSeconds_ = nowSeconds();
}

void SdlDevices::checkWindow() const {
  if (x11::windowDestroyed()) throw DisplayLost("the window was destroyed by another program");
}

void SdlDevices::takeKeys(KeyBuffer& keys) {
  checkWindow();
  readDisplay();
  // What other threads post (a removed audio device) is in SDL's queue at once.
  SDL_Event event;
  while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1)
    handleEvent(event, keys);
}

void SdlDevices::readDisplay() {
  // Reading the display's events costs several system calls, looking whether there are any one;
  // the metronome looks around several times a step, and a look within a millisecond of the last
  // would find the same.
  const double now = nowSeconds();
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

void SdlDevices::handleEvent(const SDL_Event& event, KeyBuffer& keys) {
  switch (event.type) {
    case SDL_QUIT:
      throw ProgramEnd{ProgramEnd::Reason::windowClosed, ""};
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) throw ProgramEnd{ProgramEnd::Reason::windowClosed, ""};
      window_.handleWindowEvent(event.window);
      break;
    case SDL_KEYDOWN:
      handleKeyDown(event.key.keysym, event.key.repeat != 0, keys);
      break;
    case SDL_TEXTINPUT:
      for (std::string& key : typedKeys(event.text.text)) keys.push(std::move(key));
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

void SdlDevices::handleKeyDown(const SDL_Keysym& key, bool repeat, KeyBuffer& keys) {
  // The window's own keys never reach the program.
  if (isFullScreenKey(key)) {
    if (!repeat) window_.toggleFullScreen();
    return;
  }
  std::string code = pcKeyCode(key.sym, key.mod);
  if (!code.empty()) keys.push(std::move(code));
}

double SdlDevices::showIntervalSeconds() {
  // Half a display frame. A whole one would hold back every change that comes less than a frame
  // after the last: the metronome at 150 steps its pendulum every 14.3 ms, and at 60 Hz (16.7 ms)
  // one step in six or seven was drawn over before it was shown, and every other step was shown
  // late by a wait of its own. At half a frame each step is shown as it is drawn, while a burst of
  // changes (a screen drawn in many small waits) is still sent at most twice a frame.
  return window_.framePeriodSeconds() / 2;
}

double SdlDevices::show(const Picture& picture) {
  const bool ahead = picture.atSeconds >= 0;
  const int rectangles =
      ahead ? window_.showAt(
                  picture.pixels, picture.rows,
                  std::chrono::duration<double>(start_.time_since_epoch()).count() + picture.atSeconds)
            : window_.show(picture.pixels, picture.rows);
  const double shownSeconds = nowSeconds();
  if (trace_.on()) {
    // A picture handed over ahead, at its moment, beside the sound the clock puts there.
    const double shownAt = ahead ? picture.atSeconds : shownSeconds;
    const double audible =
        audio_.audibleFrame(shownSeconds) + (shownAt - shownSeconds) * audio_.sampleRateHz();
    trace_.record(shownAt, audible, audio_.framesPlayed(), picture.onsetFrame, rectangles);
  }
  checkWindow();  // drawing into a window that is gone shows up as an error on the way
  // The first picture is on its way to the display (show() flushes): now the sound.
  startSound();
  return shownSeconds;
}

SdlHost::SdlHost() : HostCore({*this, *this, *this, *this, *this}, kWaitsLateSeconds) {}

}  // namespace fw
