#include "web_audio.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <limits>

// The page's side of the sound (fretwise_page.js): the AudioContext and its clock.
// clockFrame is our count of frames by the monotonic clock; the context's clock is laid onto it
// when it first runs, so the timeline goes on where it was. -1 while no context runs.
EM_JS(double, fw_audio_frame, (double clockFrame), { return Module.fwAudio.frame(clockFrame); });
EM_JS(void, fw_audio_play, (const float* samples, int count, double frame),
      { Module.fwAudio.play(HEAPF32.subarray(samples >> 2, (samples >> 2) + count), frame); });
EM_JS(void, fw_audio_start, (), { Module.fwAudio.start(); });
EM_JS(int, fw_audio_running, (), { return Module.fwAudio.running() ? 1 : 0; });

namespace fw {

namespace {
constexpr double kLeastTopUpSeconds = 0.004;
// Past the end of what is queued, a top-up every this many frames (20 ms).
constexpr std::int64_t kTailFrames = 960;
}  // namespace

WebAudio::WebAudio() : lastPlayedMs_(emscripten_get_now()), block_(static_cast<std::size_t>(kBlockFrames)) {}

void WebAudio::start() {
  fw_audio_start();
}

bool WebAudio::hasSound() const {
  return fw_audio_running() != 0;
}

std::int64_t WebAudio::framesPlayed() {
  // Without a running context the frames go on at the clock's pace from the last one heard.
  const double nowMs = emscripten_get_now();
  const double rate = timeline_.sampleRateHz();
  const double byClock =
      static_cast<double>(lastPlayed_) + std::max(0.0, nowMs - lastPlayedMs_) * rate / 1000.0;
  const double heard = fw_audio_frame(byClock);
  const double reading = heard >= 0 ? heard : byClock;
  const auto frame = static_cast<std::int64_t>(std::floor(reading));
  if (frame > lastPlayed_) {
    lastPlayed_ = frame;
    // The fraction of a frame left over counts towards the next one.
    lastPlayedMs_ = nowMs - (reading - std::floor(reading)) * 1000.0 / rate;
  }
  return lastPlayed_;
}

std::int64_t WebAudio::firstFreeFrame() {
  return std::max(renderedFrame_, framesPlayed() + (hasSound() ? kStartFrames : 0));
}

std::int64_t WebAudio::schedule(std::span<const Tone> tones) {
  const auto scheduled = timeline_.schedule(tones, firstFreeFrame());
  synth_.add(scheduled);
  return scheduled.empty() ? timeline_.endFrame() : scheduled.front().startFrame;
}

void WebAudio::scheduleAt(std::span<const Tone> tones, std::int64_t startFrame) {
  synth_.add(timeline_.scheduleAt(tones, startFrame, firstFreeFrame()));
}

bool WebAudio::busy() {
  return !synth_.silent() || renderedFrame_ < timeline_.endFrame();
}

double WebAudio::secondsToTopUp() {
  if (!busy()) return std::numeric_limits<double>::infinity();
  const std::int64_t played = framesPlayed();
  const std::int64_t end = timeline_.endFrame();
  std::int64_t dueFrame = renderedFrame_ - kLeadFrames;
  if (renderedFrame_ >= end) {
    // At the end of what is queued, waiting for a string to join on: until the release is due. Past
    // it, the release a little at a time.
    dueFrame = played + kJoinFrames < end ? end - kJoinFrames : renderedFrame_ - (kLeadFrames - kTailFrames);
  }
  // Never a spin: the sound clock moves in steps of about 10 ms.
  return std::max(kLeastTopUpSeconds, framesToSeconds(dueFrame - played));
}

void WebAudio::topUp() {
  const std::int64_t played = framesPlayed();
  if (synth_.silent()) {
    renderedFrame_ = std::max(renderedFrame_, played);
    return;
  }
  // Not past the end of what is queued while the program may still join the next string on to it;
  // past the end (the last note's release) no further than kLeadFrames ahead, so that sound placed
  // a tenth of a second ahead is not pushed back behind rendered silence.
  const std::int64_t end = timeline_.endFrame();
  const std::int64_t target =
      played + kJoinFrames < end ? std::min(end, played + kHoldFrames) : played + kLeadFrames;
  while (renderedFrame_ < target) {
    const std::int64_t frames = std::min(kBlockFrames, target - renderedFrame_);
    const std::span<float> out(block_.data(), static_cast<std::size_t>(frames));
    // The synthesiser is rendered frame after frame, always; what is already past (the page was
    // held up, say in a background tab) is rendered but not handed over.
    synth_.render(renderedFrame_, out);
    if (renderedFrame_ + frames > played)
      fw_audio_play(out.data(), static_cast<int>(frames), static_cast<double>(renderedFrame_));
    renderedFrame_ += frames;
  }
}

}  // namespace fw
