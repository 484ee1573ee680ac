#include "web_host.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>

#include "platform/beep.h"
#include "platform/palette.h"
#include "platform/time_of_day.h"

// The page's side (fretwise_page.js).
// Waits until the time has passed or fw_wake is called (a key came); a negative time waits for the
// key alone. The program is suspended meanwhile and the page idles.
EM_ASYNC_JS(void, fw_wait, (double ms), { await Module.fwWait(ms); });
EM_JS(void, fw_wake, (), { Module.fwWake(); });
EM_JS(void, fw_draw, (const unsigned char* rgba, int width, int height),
      { Module.fwDraw(HEAPU8.subarray(rgba, rgba + width * height * 4), width, height); });
EM_JS(void, fw_toggle_full_screen, (), { Module.fwToggleFullScreen(); });
// The microphone: 1 when it runs, 0 when there is none (none there, or refused), 2 while the
// browser asks the user for it (the page wakes the program's wait once they have answered); the
// samples waiting; taking them; and whether the user listens through headphones.
EM_JS(int, fw_microphone_open, (int rateHz, double secondsKept),
      { return Module.fwMicrophone.open(rateHz, secondsKept); });
EM_JS(int, fw_microphone_waiting, (), { return Module.fwMicrophone.waiting(); });
EM_JS(void, fw_microphone_take, (float* out, int count),
      { Module.fwMicrophone.take(HEAPF32.subarray(out >> 2, (out >> 2) + count)); });
EM_JS(void, fw_microphone_drop, (), { Module.fwMicrophone.drop(); });
EM_JS(int, fw_headphones, (), { return Module.fwHeadphones() ? 1 : 0; });

namespace fw {

namespace {

constexpr double kFramePeriodSeconds = 1.0 / 60.0;
// A string returns this many frames before its end, so the next one joins on before the rendering
// passes the end (WebAudio renders past the end only once less than kJoinFrames of it is left).
constexpr std::int64_t kReturnLeadFrames = 2 * WebAudio::kJoinFrames;

constexpr int kMicrophoneNone = 0;
constexpr int kMicrophoneAsking = 2;

EM_BOOL onKeyDown(int /*eventType*/, const EmscriptenKeyboardEvent* event, void* host) {
  const BrowserKey key{event->key, event->ctrlKey != 0, event->altKey != 0, event->metaKey != 0};
  return static_cast<WebHost*>(host)->keyDown(key) ? EM_TRUE : EM_FALSE;
}

}  // namespace

WebHost::WebHost() : startMs_(emscripten_get_now()) {
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, this, EM_TRUE, onKeyDown);
  rgba_.resize(static_cast<std::size_t>(kScreenWidth) * kScreenHeight * 4);
}

WebHost::~WebHost() {
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_TRUE, nullptr);
}

bool WebHost::keyDown(const BrowserKey& key) {
  // Browsers open sound only from a key or click.
  audio_.start();
  if (isFullScreenKey(key)) {
    fw_toggle_full_screen();
    return true;
  }
  std::string code = pcKeyCode(key);
  if (code.empty()) return false;
  keys_.push(std::move(code));
  fw_wake();
  return true;
}

void WebHost::attachScreen(const Screen& screen) {
  screen_ = &screen;
  present_.dropHeld();
  presentedAny_ = false;
}

std::string WebHost::pollKey() {
  audio_.topUp();
  presentIfDue();
  return keys_.take();
}

void WebHost::waitForKey(double deadlineSeconds) {
  waitUntil(deadlineSeconds, [this] { return !keys_.empty(); });
}

double WebHost::monotonicSeconds() {
  return (emscripten_get_now() - startMs_) / 1000.0;
}

void WebHost::sleepUntil(double deadlineSeconds) {
  waitUntil(deadlineSeconds, [] { return false; });
}

std::string WebHost::timeOfDay() {
  // The browser's own local time: emscripten's C library asks it for the date and the time zone.
  return localTimeOfDay();
}

void WebHost::play(std::string_view /*macro*/, std::span<const Tone> tones) {
  if (tones.empty()) {
    audio_.topUp();
    presentIfDue();
    return;
  }
  holdPictureFor(audio_.schedule(tones));
  audio_.topUp();
  waitForFrame(audio_.endFrame() - kReturnLeadFrames);
}

void WebHost::beep() {
  play("", std::span(&kBeepTone, 1));
}

double WebHost::soundSeconds() {
  return audio_.framesToSeconds(audio_.framesPlayed());
}

void WebHost::playAt(std::string_view /*macro*/, std::span<const Tone> tones, double startSeconds) {
  if (!tones.empty())
    audio_.scheduleAt(tones, static_cast<std::int64_t>(std::llround(startSeconds * audio_.sampleRateHz())));
  audio_.topUp();
  presentIfDue();
}

bool WebHost::hear(std::vector<float>& samples) {
  // The first look asks the browser for the microphone, and the screens that listen say "No sound
  // input" by what it returns: so the user's answer is waited for, drawing and sounding meanwhile.
  // A key ends the wait too (the prompt may be left unanswered); the program then goes on as if
  // the microphone were coming, and the page's note says so if it is refused after all.
  const auto answered = [this] {
    return fw_microphone_open(kInputRateHz, kHeardSecondsKept) != kMicrophoneAsking || !keys_.empty();
  };
  if (!answered()) waitUntil(kNoDeadline, answered);
  return hearNow(samples);
}

bool WebHost::hearNow(std::vector<float>& samples) {
  audio_.topUp();
  presentIfDue();
  if (fw_microphone_open(kInputRateHz, kHeardSecondsKept) == kMicrophoneNone) return false;
  // What came in while the program's own sound played since the last call is not the guitar.
  // The microphone's samples come a little behind the page's clock: the rendering's lead as margin.
  const bool sounded = ownSound_.look(audio_.framesPlayed(), audio_.endFrame(), WebAudio::kLeadFrames);
  if (sounded && fw_headphones() == 0) fw_microphone_drop();
  const int waiting = fw_microphone_waiting();
  if (waiting > 0) {
    const std::size_t at = samples.size();
    samples.resize(at + static_cast<std::size_t>(waiting));
    fw_microphone_take(samples.data() + at, waiting);
  }
  return true;
}

void WebHost::waitForFrame(std::int64_t frame) {
  FrameWait wait(frame);
  const auto reached = [&] { return audio_.framesPlayed() >= frame; };
  FrameWait::Step step = wait.begin(audio_.framesPlayed(), monotonicSeconds(), audio_.sampleRateHz());
  while (step == FrameWait::Step::wait) {
    // Woken when the frame is due by the clock, not only at the next top-up.
    while (!reached() && monotonicSeconds() < wait.deadlineSeconds()) {
      const double due = audio_.framesToSeconds(frame - audio_.framesPlayed());
      waitUntil(std::min(wait.deadlineSeconds(), monotonicSeconds() + due), reached);
    }
    // A sound clock that stood still a whole round no longer holds the wait.
    step = wait.end(audio_.framesPlayed());
    if (step == FrameWait::Step::wait)
      step = wait.begin(audio_.framesPlayed(), monotonicSeconds(), audio_.sampleRateHz());
  }
}

void WebHost::waitUntil(double deadlineSeconds, const std::function<bool()>& done) {
  for (;;) {
    audio_.topUp();
    presentIfDue();
    if (done()) return;
    const double now = monotonicSeconds();
    if (now >= deadlineSeconds) return;
    double wake = std::min(deadlineSeconds, nextPresentSeconds());
    wake = std::min(wake, now + audio_.secondsToTopUp());
    fw_wait(waitMilliseconds(now, wake));
  }
}

void WebHost::holdPictureFor(std::int64_t onsetFrame) {
  if (screen_ == nullptr) return;
  const double heardIn =
      audio_.framesToSeconds(std::max<std::int64_t>(0, onsetFrame - audio_.framesPlayed()));
  present_.soundQueued(*screen_, onsetFrame, monotonicSeconds(), heardIn);
}

PresentPolicy::Look WebHost::presentLook() {
  PresentPolicy::Look look;
  look.nowSeconds = monotonicSeconds();
  look.heardFrame = look.heardFrameSoon = static_cast<double>(audio_.framesPlayed());
  look.sampleRateHz = audio_.sampleRateHz();
  look.changed = screen_ != nullptr && (!presentedAny_ || screen_->changeCount() != present_.shownChange());
  look.intervalSeconds = kFramePeriodSeconds;
  return look;
}

double WebHost::nextPresentSeconds() {
  return present_.nextSeconds(presentLook());
}

void WebHost::presentIfDue() {
  if (screen_ == nullptr) return;
  const PresentPolicy::Decision decision = present_.decide(presentLook());
  if (decision.action == PresentPolicy::Action::showHeld) {
    show(*decision.held->pixels, decision.held->change);
  } else if (decision.action == PresentPolicy::Action::showLive) {
    show(screen_->pixels(), screen_->changeCount());
  }
}

void WebHost::presentNow() {
  present_.dropHeld();
  if (screen_ != nullptr) show(screen_->pixels(), screen_->changeCount());
}

void WebHost::show(const Screen::Pixels& pixels, std::uint64_t change) {
  std::uint8_t* out = rgba_.data();
  for (const std::uint8_t index : pixels) {
    const Rgb& colour = kPalette[index & 15];
    out[0] = colour.red;
    out[1] = colour.green;
    out[2] = colour.blue;
    out[3] = 255;
    out += 4;
  }
  fw_draw(rgba_.data(), kScreenWidth, kScreenHeight);
  presentedAny_ = true;
  present_.shown(change, monotonicSeconds());
}

}  // namespace fw
