#include "web_host.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include "platform/palette.h"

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

WebDevices::WebDevices() : startMs_(emscripten_get_now()) {
  rgba_.resize(static_cast<std::size_t>(kScreenWidth) * kScreenHeight * 4);
}

double WebDevices::nowSeconds() {
  return (emscripten_get_now() - startMs_) / 1000.0;
}

void WebDevices::waitForInput(KeyBuffer& /*keys*/, double timeoutMs) {
  fw_wait(timeoutMs);
}

double WebDevices::showIntervalSeconds() {
  return kFramePeriodSeconds;
}

double WebDevices::show(const Picture& picture) {
  std::uint8_t* out = rgba_.data();
  for (const std::uint8_t index : picture.pixels) {
    const Rgb& colour = kPalette[index & 15];
    out[0] = colour.red;
    out[1] = colour.green;
    out[2] = colour.blue;
    out[3] = 255;
    out += 4;
  }
  fw_draw(rgba_.data(), kScreenWidth, kScreenHeight);
  presentedAny_ = true;
  return nowSeconds();
}

// Rendered at once, so that a string whose end comes before its wait looks around is heard in time.
std::int64_t WebDevices::schedule(std::span<const Tone> tones) {
  const std::int64_t onset = audio_.schedule(tones);
  audio_.topUp();
  return onset;
}

void WebDevices::scheduleAt(std::span<const Tone> tones, std::int64_t startFrame) {
  audio_.scheduleAt(tones, startFrame);
  audio_.topUp();
}

std::int64_t WebDevices::returnLeadFrames() {
  return kReturnLeadFrames;
}

double WebDevices::serviceBySeconds(double nowSeconds) {
  return audio_.busy() ? nowSeconds + audio_.secondsToTopUp() : kNoDeadline;
}

bool WebDevices::asking() {
  return fw_microphone_open(kInputRateHz, kHeardSecondsKept) == kMicrophoneAsking;
}

bool WebDevices::take(std::vector<float>& samples) {
  if (fw_microphone_open(kInputRateHz, kHeardSecondsKept) == kMicrophoneNone) return false;
  const int waiting = fw_microphone_waiting();
  if (waiting > 0) {
    const std::size_t at = samples.size();
    samples.resize(at + static_cast<std::size_t>(waiting));
    fw_microphone_take(samples.data() + at, waiting);
  }
  return true;
}

void WebDevices::drop() {
  fw_microphone_drop();
}

bool WebDevices::hearWhileSounding() {
  return fw_headphones() != 0;
}

WebHost::WebHost() : HostCore({*this, *this, *this, *this, *this}) {
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, this, EM_TRUE, onKeyDown);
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
  keys().push(std::move(code));
  fw_wake();
  return true;
}

bool WebHost::hearNow(std::vector<float>& samples) {
  lookAround();
  return hearWithoutWaiting(samples);
}

}  // namespace fw
