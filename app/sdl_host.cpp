#include "sdl_host.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <ctime>
#include <iostream>

#include "platform/keys.h"
#include "platform/palette.h"
#include "platform/program_end.h"
#include "platform/screen.h"

namespace fw {

namespace {

constexpr char kWindowTitle[] = "Fretwise";
// Room a window manager takes for the title bar and borders, on top of the picture.
constexpr int kDecorationWidth = 8;
constexpr int kDecorationHeight = 48;
// A device that takes no sound for this long beyond what the notes needed has failed.
constexpr double kAudioStallSeconds = 1.0;
constexpr double kBeepHz = 800;
constexpr double kBeepSeconds = 0.25;

constexpr std::int64_t kNoFrame = std::numeric_limits<std::int64_t>::max();

constexpr std::array<std::uint32_t, 16> argbPalette() {
  std::array<std::uint32_t, 16> argb{};
  for (std::size_t i = 0; i < argb.size(); ++i) {
    argb[i] = 0xFF000000u | std::uint32_t{kPalette[i].red} << 16 | std::uint32_t{kPalette[i].green} << 8 |
              std::uint32_t{kPalette[i].blue};
  }
  return argb;
}
constexpr std::array<std::uint32_t, 16> kArgbPalette = argbPalette();

// The PC key code of a key that types no text, or "" when the key is not one the program knows
// (printable characters come as text input, so that every layout types them its own way).
std::string pcKeyCode(SDL_Keycode key, Uint16 modifiers) {
  switch (key) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return keys::enter;
    case SDLK_ESCAPE:
      return keys::escape;
    case SDLK_BACKSPACE:
      return keys::backspace;
    case SDLK_TAB:
      return keys::tab;
    case SDLK_UP:
      return keys::up;
    case SDLK_DOWN:
      return keys::down;
    case SDLK_LEFT:
      return keys::left;
    case SDLK_RIGHT:
      return keys::right;
    case SDLK_HOME:
      return keys::home;
    case SDLK_END:
      return keys::end;
    case SDLK_PAGEUP:
      return keys::pageUp;
    case SDLK_PAGEDOWN:
      return keys::pageDown;
    case SDLK_INSERT:
      return keys::insert;
    case SDLK_DELETE:
      return keys::del;
    default:
      break;
  }
  if (key >= SDLK_F1 && key <= SDLK_F10) return keys::function(1 + static_cast<int>(key - SDLK_F1));
  // With Num Lock off the keypad is a second set of cursor keys, as on the PC; with it on, its
  // digits arrive as text.
  if ((modifiers & KMOD_NUM) == 0) {
    switch (key) {
      case SDLK_KP_8:
        return keys::up;
      case SDLK_KP_2:
        return keys::down;
      case SDLK_KP_4:
        return keys::left;
      case SDLK_KP_6:
        return keys::right;
      case SDLK_KP_7:
        return keys::home;
      case SDLK_KP_1:
        return keys::end;
      case SDLK_KP_9:
        return keys::pageUp;
      case SDLK_KP_3:
        return keys::pageDown;
      case SDLK_KP_0:
        return keys::insert;
      case SDLK_KP_PERIOD:
        return keys::del;
      default:
        break;
    }
  }
  return "";
}

}  // namespace

SdlHost::SdlHost() {
  SDL_SetHint(SDL_HINT_APP_NAME, kWindowTitle);  // how sound servers and desktops list us
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  // Wayland cannot be reached without its runtime directory or an explicit socket; trying it
  // anyway only puts the library's complaint on stderr beside our own message.
  if (SDL_getenv("SDL_VIDEODRIVER") == nullptr && SDL_getenv("XDG_RUNTIME_DIR") == nullptr &&
      SDL_getenv("WAYLAND_DISPLAY") == nullptr) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11,KMSDRM");
  }
  // Only what the program uses: with the joystick or sensor subsystems up, SDL would wake every
  // millisecond to poll them instead of sleeping in the OS. Sound comes up on its own (openAudio),
  // so that a failing audio system leaves the window working.
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    throw NoDisplay(std::string("no display to open a window on (") + SDL_GetError() + ")");
  }
  try {
    // Without a display SDL falls back to drawing into memory, a window nobody sees; that is a
    // missing display unless asked for by name (SDL_VIDEODRIVER, as the tests do).
    const std::string driver = SDL_GetCurrentVideoDriver();
    const char* requested = SDL_getenv("SDL_VIDEODRIVER");
    if ((driver == "offscreen" || driver == "dummy") && (requested == nullptr || driver != requested)) {
      throw NoDisplay("no display to open a window on (is DISPLAY or WAYLAND_DISPLAY set?)");
    }
    openWindow();
  } catch (...) {
    SDL_Quit();
    throw;
  }
  audioWakeEvent_ = SDL_RegisterEvents(1);
  openAudio();
}

SdlHost::~SdlHost() {
  if (audioDevice_ != 0) {
    // Let the sound fade rather than stop dead: one more buffer carries the release.
    SDL_LockAudioDevice(audioDevice_);
    const bool sounding = !synth_.silent();
    synth_.stopAll();
    const std::int64_t stopFrame = framesConsumed_.load();
    SDL_UnlockAudioDevice(audioDevice_);
    const std::int64_t fadedFrame =
        stopFrame + deviceBufferFrames_ + timeline_.secondsToFrames(SquareSynth::kReleaseSeconds);
    for (int waited = 0; sounding && waited < 20 && framesConsumed_.load() < fadedFrame; ++waited)
      SDL_Delay(5);
    SDL_CloseAudioDevice(audioDevice_);
  }
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  SDL_Quit();
}

void SdlHost::openWindow() {
  // Twice the size when the desktop has room for it with the window's frame.
  int scale = 1;
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w >= 2 * kScreenWidth + kDecorationWidth &&
      usable.h >= 2 * kScreenHeight + kDecorationHeight) {
    scale = 2;
  }
  window_ =
      SDL_CreateWindow(kWindowTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kScreenWidth * scale,
                       kScreenHeight * scale, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (window_ == nullptr) throw NoDisplay(std::string("cannot open a window: ") + SDL_GetError());
  SDL_SetWindowMinimumSize(window_, kScreenWidth, kScreenHeight);

  // No vsync: presenting must never hold up the program; the waits pace it instead.
  renderer_ = SDL_CreateRenderer(window_, -1, 0);
  if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (renderer_ == nullptr) throw NoDisplay(std::string("cannot draw in the window: ") + SDL_GetError());
  texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, kScreenWidth,
                               kScreenHeight);
  if (texture_ == nullptr) throw NoDisplay(std::string("cannot draw in the window: ") + SDL_GetError());
  rgbPixels_.assign(static_cast<std::size_t>(kScreenWidth) * kScreenHeight, 0xFF000000u);
  readRefreshRate();
  SDL_StartTextInput();
  present();
}

void SdlHost::openAudio() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    loseSound(SDL_GetError());
    return;
  }
  SDL_AudioSpec wanted{};
  wanted.freq = kSampleRateHz;
  wanted.format = AUDIO_S16SYS;
  wanted.channels = 1;
  wanted.samples = kAudioBufferFrames;
  wanted.callback = &SdlHost::audioCallback;
  wanted.userdata = this;
  SDL_AudioSpec obtained{};
  // No changes allowed: SDL converts to whatever the device needs, and the callback always works
  // on 48 kHz mono frames, the timeline's own.
  audioDevice_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
  if (audioDevice_ == 0) {
    loseSound(SDL_GetError());
    return;
  }
  deviceBufferFrames_ = obtained.samples;
  lastTakeSeconds_ = monotonicSeconds();
  SDL_PauseAudioDevice(audioDevice_, 0);
}

void SdlHost::loseSound(const std::string& why) {
  // From here on the notes keep their timing on the clock, continuing from the device's count.
  clockBaseFrames_ = framesConsumed_.load();
  clockBaseSeconds_ = monotonicSeconds();
  if (audioDevice_ != 0) {
    SDL_CloseAudioDevice(audioDevice_);
    audioDevice_ = 0;
  }
  std::cerr << "fretwise: no sound (" << (why.empty() ? "no audio device" : why)
            << "); notes are timed without it\n";
}

void SdlHost::readRefreshRate() {
  SDL_DisplayMode mode{};
  const int display = SDL_GetWindowDisplayIndex(window_);
  const bool known = display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0;
  framePeriodSeconds_ = 1.0 / (known ? mode.refresh_rate : 60);
}

void SdlHost::audioCallback(void* host, std::uint8_t* stream, int length) {
  SdlHost& self = *static_cast<SdlHost*>(host);
  const auto frames = static_cast<std::size_t>(length) / sizeof(std::int16_t);
  const std::int64_t first = self.framesConsumed_.load();
  self.synth_.render(first, std::span(reinterpret_cast<std::int16_t*>(stream), frames));
  const std::int64_t consumed = first + static_cast<std::int64_t>(frames);
  self.framesConsumed_.store(consumed);
  self.lastTakeSeconds_ = self.monotonicSeconds();
  // Wake the program's wait once the device has come within the lead of the timeline's end.
  std::int64_t wakeAt = self.wakeAtFrame_.load();
  if (consumed >= wakeAt && self.wakeAtFrame_.compare_exchange_strong(wakeAt, kNoFrame)) {
    SDL_Event event{};
    event.type = self.audioWakeEvent_;
    SDL_PushEvent(&event);  // safe from any thread
  }
}

void SdlHost::attachScreen(const Screen& screen) {
  screen_ = &screen;
  mustPresent_ = true;
}

std::string SdlHost::pollKey() {
  handleEvents();
  presentIfDue();
  if (keys_.empty()) return "";
  std::string key = std::move(keys_.front());
  keys_.pop_front();
  return key;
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
  const std::time_t now = std::time(nullptr);
  std::tm local{};
#ifdef _WIN32
  localtime_s(&local, &now);
#else
  localtime_r(&now, &local);
#endif
  char text[16];
  std::strftime(text, sizeof text, "%H:%M:%S", &local);
  return text;
}

std::int64_t SdlHost::framesPlayed() {
  if (audioDevice_ != 0) return framesConsumed_.load();
  const double seconds = monotonicSeconds() - clockBaseSeconds_;
  return clockBaseFrames_ + static_cast<std::int64_t>(std::floor(seconds * timeline_.sampleRateHz()));
}

void SdlHost::play(std::string_view /*macro*/, std::span<const Tone> tones) {
  if (tones.empty()) {
    handleEvents();
    presentIfDue();
    return;
  }
  if (audioDevice_ != 0) {
    // Under the device lock the count cannot move: the tones go on the timeline at or after the
    // next frame the callback renders.
    SDL_LockAudioDevice(audioDevice_);
    const auto scheduled = timeline_.schedule(tones, framesConsumed_.load());
    synth_.add(scheduled);
    SDL_UnlockAudioDevice(audioDevice_);
  } else {
    timeline_.schedule(tones, framesPlayed());
  }
  // Return a lead before the end, so the next string joins on without a gap.
  waitForFrame(timeline_.endFrame() - 2 * deviceBufferFrames_);
}

double SdlHost::soundSeconds() {
  const double rate = timeline_.sampleRateHz();
  if (audioDevice_ == 0) {
    return (static_cast<double>(clockBaseFrames_) + (monotonicSeconds() - clockBaseSeconds_) * rate) / rate;
  }
  SDL_LockAudioDevice(audioDevice_);
  const std::int64_t taken = framesConsumed_.load();
  const double takenAt = lastTakeSeconds_;
  SDL_UnlockAudioDevice(audioDevice_);
  const double since = monotonicSeconds() - takenAt;
  if (since > kAudioStallSeconds) {
    loseSound("the audio device stopped");
    return soundSeconds();
  }
  // The device takes a buffer at a time; in between, the clock runs on at the nominal rate, but
  // never past the next buffer, so it follows the device's own pace and never steps back.
  const double bufferSeconds = deviceBufferFrames_ / rate;
  return static_cast<double>(taken) / rate + std::clamp(since, 0.0, bufferSeconds);
}

void SdlHost::playAt(std::string_view /*macro*/, std::span<const Tone> tones, double startSeconds) {
  handleEvents();
  presentIfDue();
  if (tones.empty()) return;
  const std::int64_t startFrame = timeline_.secondsToFrames(startSeconds);
  if (audioDevice_ != 0) {
    // Under the device lock: what is placed at or after the next frame rendered is heard whole.
    SDL_LockAudioDevice(audioDevice_);
    synth_.add(timeline_.scheduleAt(tones, startFrame, framesConsumed_.load()));
    SDL_UnlockAudioDevice(audioDevice_);
  } else {
    timeline_.scheduleAt(tones, startFrame, framesPlayed());
  }
}

void SdlHost::beep() {
  const Tone tone{kBeepHz, kBeepSeconds, kBeepSeconds};
  play("", std::span(&tone, 1));
}

void SdlHost::waitForFrame(std::int64_t frame) {
  for (;;) {
    if (audioDevice_ == 0) {
      const double at =
          clockBaseSeconds_ + static_cast<double>(frame - clockBaseFrames_) / timeline_.sampleRateHz();
      waitUntil(at, [] { return false; });
      return;
    }
    const std::int64_t before = framesConsumed_.load();
    if (before >= frame) return;
    // The callback sends an event when it gets there; the deadline only catches a device that
    // has stopped taking sound.
    wakeAtFrame_.store(frame);
    const double allowance =
        static_cast<double>(frame - before) / timeline_.sampleRateHz() + kAudioStallSeconds;
    try {
      waitUntil(monotonicSeconds() + allowance,
                [&] { return audioDevice_ == 0 || framesConsumed_.load() >= frame; });
    } catch (...) {
      wakeAtFrame_.store(kNoFrame);
      throw;
    }
    wakeAtFrame_.store(kNoFrame);
    if (audioDevice_ != 0 && framesConsumed_.load() == before) loseSound("the audio device stopped");
  }
}

void SdlHost::waitUntil(double deadlineSeconds, const std::function<bool()>& done) {
  for (;;) {
    handleEvents();
    presentIfDue();
    if (done()) return;
    const double now = monotonicSeconds();
    if (now >= deadlineSeconds) return;
    const double wake = std::min(deadlineSeconds, nextPresentSeconds());
    int timeoutMs = -1;  // until an event comes
    if (wake < kNoDeadline) {
      // Rounded up: waking a little late is harmless, waking early would spin.
      timeoutMs = static_cast<int>(std::clamp(std::ceil((wake - now) * 1000.0), 1.0, 1.0e6));
    }
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, timeoutMs) == 1) handleEvent(event);
  }
}

void SdlHost::handleEvents() {
  SDL_Event event;
  while (SDL_PollEvent(&event) == 1) handleEvent(event);
}

void SdlHost::handleEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      throw ProgramEnd{ProgramEnd::Reason::windowClosed, ""};
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          throw ProgramEnd{ProgramEnd::Reason::windowClosed, ""};
        case SDL_WINDOWEVENT_DISPLAY_CHANGED:
          readRefreshRate();
          break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          mustPresent_ = true;
          break;
        default:
          break;
      }
      break;
    case SDL_KEYDOWN:
      handleKeyDown(event.key.keysym, event.key.repeat != 0);
      break;
    case SDL_TEXTINPUT:
      // Single-byte printable characters only; the bytes of other UTF-8 characters are all 128 or
      // more, so a character outside ASCII drops out whole.
      for (const char* c = event.text.text; *c != '\0'; ++c) {
        if (*c >= 32 && *c <= 126) pushKey(std::string(1, *c));
      }
      break;
    case SDL_AUDIODEVICEREMOVED:
      if (event.adevice.iscapture == 0 && event.adevice.which == audioDevice_ && audioDevice_ != 0) {
        loseSound("the audio device was removed");
      }
      break;
    case SDL_RENDER_DEVICE_RESET:
      if (texture_ != nullptr) SDL_DestroyTexture(texture_);
      texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                   kScreenWidth, kScreenHeight);
      mustPresent_ = true;
      break;
    case SDL_RENDER_TARGETS_RESET:
      mustPresent_ = true;
      break;
    default:
      break;  // the audio callback's wake-up event only ends the wait
  }
}

void SdlHost::handleKeyDown(const SDL_Keysym& key, bool repeat) {
  const bool alt = (key.mod & KMOD_ALT) != 0;
  // The window's own keys never reach the program.
  if (key.sym == SDLK_F11 || (alt && (key.sym == SDLK_RETURN || key.sym == SDLK_KP_ENTER))) {
    if (!repeat) toggleFullScreen();
    return;
  }
  std::string code = pcKeyCode(key.sym, key.mod);
  if (!code.empty()) pushKey(std::move(code));
}

void SdlHost::pushKey(std::string key) {
  if (keys_.size() < kKeyBufferSize) keys_.push_back(std::move(key));
}

void SdlHost::toggleFullScreen() {
  const bool fullScreen = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
  SDL_SetWindowFullscreen(window_, fullScreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  SDL_ShowCursor(fullScreen ? SDL_ENABLE : SDL_DISABLE);
  readRefreshRate();
  mustPresent_ = true;
}

bool SdlHost::screenChanged() const {
  return mustPresent_ || (screen_ != nullptr && screen_->changeCount() != presentedChange_);
}

double SdlHost::nextPresentSeconds() const {
  return screenChanged() ? lastPresentSeconds_ + framePeriodSeconds_ : kNoDeadline;
}

void SdlHost::presentIfDue() {
  if (screenChanged() && monotonicSeconds() >= lastPresentSeconds_ + framePeriodSeconds_) present();
}

void SdlHost::holdFinalScreen(double maxSeconds) {
  keys_.clear();  // only a key pressed from now on dismisses it
  try {
    waitForKey(monotonicSeconds() + maxSeconds);
  } catch (const ProgramEnd&) {
    // Closing the window is a way to dismiss it too.
  }
}

void SdlHost::present() {
  if (screen_ != nullptr) {
    const Screen::Pixels& pixels = screen_->pixels();
    for (std::size_t i = 0; i < pixels.size(); ++i) rgbPixels_[i] = kArgbPalette[pixels[i] & 15u];
    presentedChange_ = screen_->changeCount();
  }
  if (texture_ != nullptr) {
    SDL_UpdateTexture(texture_, nullptr, rgbPixels_.data(),
                      kScreenWidth * static_cast<int>(sizeof(std::uint32_t)));
  }

  // The largest whole-number scale that fits, centred with black bars; a window smaller than the
  // picture gets it shrunk to fit.
  int width = 0;
  int height = 0;
  SDL_GetRendererOutputSize(renderer_, &width, &height);
  SDL_Rect target{0, 0, width, height};
  const int scale = std::min(width / kScreenWidth, height / kScreenHeight);
  if (scale >= 1) {
    target.w = kScreenWidth * scale;
    target.h = kScreenHeight * scale;
  } else if (width * kScreenHeight < height * kScreenWidth) {
    target.h = width * kScreenHeight / kScreenWidth;
  } else {
    target.w = height * kScreenWidth / kScreenHeight;
  }
  target.x = (width - target.w) / 2;
  target.y = (height - target.h) / 2;
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  if (texture_ != nullptr) SDL_RenderCopy(renderer_, texture_, nullptr, &target);
  SDL_RenderPresent(renderer_);
  lastPresentSeconds_ = monotonicSeconds();
  mustPresent_ = false;
}

}  // namespace fw
