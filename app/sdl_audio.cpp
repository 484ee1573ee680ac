#include "sdl_audio.h"

#include <SDL.h>
#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <string_view>

#include "pulse_stream.h"

namespace fw {

namespace {

// ALSA reports a missing sound card through its own error handler, which prints a screenful of
// configuration errors to stderr before SDL has a chance to say what failed. Our one line says
// it; ALSA's are kept off the terminal. The library is already loaded when SDL chose ALSA, so
// this costs nothing when another sound system is in use.
extern "C" void ignoreAlsaError(const char* /*file*/, int /*line*/, const char* /*function*/, int /*error*/,
                                const char* /*format*/, ...) {}

void quietenAlsa() {
  const char* driver = SDL_GetCurrentAudioDriver();
  if (driver == nullptr || std::string_view(driver) != "alsa") return;
  void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_NOLOAD);
  if (alsa == nullptr) return;
  using ErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);
  using SetErrorHandler = int (*)(ErrorHandler);
  if (void* set = dlsym(alsa, "snd_lib_error_set_handler"))
    reinterpret_cast<SetErrorHandler>(set)(&ignoreAlsaError);
  dlclose(alsa);  // SDL holds its own reference
}

// A gap of the device's: the steady clock's lead over the count at every request of the last
// kGapRecentSeconds stands above the least lead of the kGapHistorySeconds before them by more than
// kGapLeastSeconds. A request that is merely late is followed by quick ones that catch up, so it
// never lifts all of them; the history is short enough that the device's own drift from the steady
// clock (a few in 10^5) moves the least lead by far less than that.
constexpr double kGapRecentSeconds = 0.25;
constexpr double kGapHistorySeconds = 3.0;
constexpr double kGapLeastSeconds = 0.003;
constexpr std::size_t kGapLeastRecentRequests = 4;
// The first requests of a device come in a burst that fills the server's buffer, ahead of the pace
// that follows: they tell nothing of its clock.
constexpr double kGapSettleSeconds = 0.5;

}  // namespace

SdlAudio::SdlAudio(Wakeup& wakeup, std::chrono::steady_clock::time_point start)
    : start_(start), wakeup_(wakeup) {
  pending_.reserve(kPendingTones);
}

void SdlAudio::start() {
  if (started_) return;
  started_ = true;
  // Until now the clock has counted the frames from `start`, as it does while the device is closed
  // idle, and it goes on doing so if there is no device to be had.
  suspended_ = true;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    lose(SDL_GetError());
    return;
  }
  quietenAlsa();
  const char* driver = SDL_GetCurrentAudioDriver();
  const std::string_view name = driver == nullptr ? "" : driver;
  if (name == "pulseaudio") {
    std::string refused;
    pulse_ = PulseStream::connect("Fretwise", refused);  // else SDL's own stream, as anywhere else
  }
  // A stream of our own keeps the server's clock by itself. SDL's disk and dummy drivers take sound
  // whenever they are run, so a late run of theirs loses nothing.
  followsDeviceClock_ = !pulse_ && name != "disk" && name != "dummy";
  // The device takes up from the frame the clock has come to, so the sound clock runs on as it did,
  // and a note placed now sounds when it would have on a device opened at the start.
  resumeCount();
  if (!open()) lose(SDL_GetError());
}

bool SdlAudio::opened() const {
  if (pulse_) return pulse_->isOpen();
  return device_ != 0;
}

void SdlAudio::lockDevice() {
  if (pulse_) return pulse_->lock();
  SDL_LockAudioDevice(device_);
}

void SdlAudio::unlockDevice() {
  if (pulse_) return pulse_->unlock();
  SDL_UnlockAudioDevice(device_);
}

void SdlAudio::closeDevice() {
  if (pulse_) return pulse_->close();
  if (device_ != 0) SDL_CloseAudioDevice(device_);
  device_ = 0;
}

bool SdlAudio::open() {
  openedSeconds_ = seconds();
  publishRequest(0, -1, static_cast<double>(framesTaken_.load() - bufferFrames_));
  nextFrame_.store(framesTaken_.load());
  leadCount_ = 0;
  idleSeen_.store(false);
  openFrame_ = framesTaken_.load();
  lastSoundFrame_ = -std::numeric_limits<double>::infinity();
  if (pulse_) {
    std::string refused;
    const bool opened = pulse_->open(
        kSampleRateHz, kStreamFrames, kRequestFrames,
        [this](std::span<std::int16_t> out, double lagFrames) { fill(out, lagFrames); }, refused);
    if (!opened) SDL_SetError("%s", refused.c_str());
    return opened;
  }
  SDL_AudioSpec wanted{};
  wanted.freq = kSampleRateHz;
  wanted.format = AUDIO_S16SYS;
  wanted.channels = 1;
  wanted.samples = kBufferFrames;
  wanted.callback = &SdlAudio::callback;
  wanted.userdata = this;
  SDL_AudioSpec obtained{};
  // No changes allowed: SDL converts to whatever the device needs, and the callback always works
  // on 48 kHz mono frames, the timeline's own.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
  if (device_ == 0) return false;
  bufferFrames_ = obtained.samples;
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void SdlAudio::suspendIfIdle() {
  if (!opened() || !idleSeen_.load()) return;
  lockDevice();
  const bool idle = synth_.silent() && pendingEmpty() && framesTaken_.load() >= timeline_.endFrame();
  const std::int64_t taken = framesTaken_.load();
  unlockDevice();
  if (!idle) {
    idleSeen_.store(false);
    return;
  }
  // The count goes on by the clock from where the device left it, as it does without a device.
  closeDevice();
  suspended_ = true;
  clockBaseFrames_ = taken;
  clockBaseSeconds_ = seconds();
}

void SdlAudio::resumeCount() {
  suspended_ = false;
  // The device starts on the frame the clock has come to: what was placed from there on sounds
  // at its time.
  const double since = seconds() - clockBaseSeconds_;
  const std::int64_t now =
      clockBaseFrames_ + static_cast<std::int64_t>(std::ceil(since * timeline_.sampleRateHz()));
  framesTaken_.store(now);
  nextFrame_.store(now);
}

void SdlAudio::resume() {
  // Opened once the sound that opens it is placed, so that the device's first request takes it.
  if (!open()) lose(SDL_GetError());
}

void SdlAudio::holdMore(bool more) {
  if (pulse_) {
    pulse_->hold(more ? kHeldStreamFrames : kStreamFrames, more ? kHeldRequestFrames : kRequestFrames);
  }
}

double SdlAudio::holdingMoreSeconds() const {
  return pulse_ ? timeline_.framesToSeconds(kHeldStreamFrames - kStreamFrames) : 0.0;
}

bool SdlAudio::pendingEmpty() {
  const std::lock_guard lock(pendingMutex_);
  return pending_.empty();
}

void SdlAudio::publishRequest(std::int64_t frames, double seconds, double heard) {
  // A sequence lock: odd while the three change, so a reader that saw it move reads again.
  requestSequence_.fetch_add(1, std::memory_order_acq_rel);
  requestFrames_.store(frames, std::memory_order_relaxed);
  requestSeconds_.store(seconds, std::memory_order_relaxed);
  requestHeard_.store(heard, std::memory_order_relaxed);
  requestSequence_.fetch_add(1, std::memory_order_release);
}

SdlAudio::Request SdlAudio::lastRequest() const {
  for (;;) {
    const std::uint64_t before = requestSequence_.load(std::memory_order_acquire);
    Request request{
        requestFrames_.load(std::memory_order_relaxed), requestSeconds_.load(std::memory_order_relaxed),
        requestHeard_.load(std::memory_order_relaxed), framesTaken_.load(std::memory_order_relaxed)};
    std::atomic_thread_fence(std::memory_order_acquire);
    if (before % 2 == 0 && requestSequence_.load(std::memory_order_relaxed) == before) return request;
  }
}

SdlAudio::~SdlAudio() {
  if (!opened()) {
    pulse_.reset();
    if (suspended_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  // One more buffer carries the release.
  lockDevice();
  const bool sounding = !synth_.silent();
  synth_.stopAll();
  const std::int64_t stopFrame = framesTaken_.load();
  unlockDevice();
  {
    const std::lock_guard lock(pendingMutex_);
    pending_.clear();
  }
  const std::int64_t fadedFrame =
      stopFrame + bufferFrames_ + timeline_.secondsToFrames(SquareSynth::kReleaseSeconds);
  for (int waited = 0; sounding && waited < 20 && framesTaken_.load() < fadedFrame; ++waited) SDL_Delay(5);
  closeDevice();
  pulse_.reset();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

double SdlAudio::seconds() const {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

void SdlAudio::lose(const std::string& why) {
  // From here on the notes keep their timing on the clock, continuing from the device's count.
  if (!suspended_) {
    clockBaseFrames_ = framesTaken_.load();
    clockBaseSeconds_ = seconds();
  }
  suspended_ = false;
  closeDevice();
  pulse_.reset();
  // Nothing more to hear: the sound system's threads and libraries can go.
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  std::cerr << "fretwise: no sound (" << (why.empty() ? "no audio device" : why)
            << "); notes are timed without it\n";
}

void SdlAudio::callback(void* audio, std::uint8_t* stream, int length) {
  SdlAudio& self = *static_cast<SdlAudio*>(audio);
  const std::size_t frames = static_cast<std::size_t>(length) / sizeof(std::int16_t);
  // SDL's device plays a buffer it asks for after the one it asked for before.
  self.fill(std::span(reinterpret_cast<std::int16_t*>(stream), frames), self.bufferFrames_);
}

void SdlAudio::fill(std::span<std::int16_t> out, double lagFrames) {
  const auto frames = static_cast<std::int64_t>(out.size());
  const double now = seconds();
  std::int64_t first = framesTaken_.load();
  if (followsDeviceClock_) {
    const std::int64_t lost = framesLostToGap(first, now);
    // The synthesiser goes through the frames of the gap unheard, so a tone it was in the middle
    // of ends where it would have.
    for (std::int64_t skipped = 0; skipped < lost;) {
      const std::int64_t part = std::min<std::int64_t>(lost - skipped, static_cast<std::int64_t>(out.size()));
      synth_.render(first + skipped, out.first(static_cast<std::size_t>(part)));
      skipped += part;
    }
    first += lost;
    framesPassedOver_.fetch_add(lost);
  }
  // The tones the program placed since the last request. The program holds the lock only to
  // place them, but it may be kept from running meanwhile on a busy machine: the device is not
  // kept waiting for it. What is placed so late lies at or after the frames claimed here, as the
  // program places nothing before nextFrame_.
  const bool taking = pendingMutex_.try_lock();
  if (taking) {
    synth_.add(pending_);
    pending_.clear();
  }
  nextFrame_.store(first + frames);
  if (taking) pendingMutex_.unlock();
  publishRequest(frames, now, static_cast<double>(first) - lagFrames);
  synth_.render(first, out);
  const std::int64_t taken = first + frames;
  framesTaken_.store(taken);
  // Nothing sounding or placed for a while: the program's next wait closes the device.
  if (!idleSeen_.load() && synth_.silent() &&
      taken >= placedEndFrame_.load() + timeline_.secondsToFrames(kIdleSeconds)) {
    idleSeen_.store(true);
    wakeup_.signal();
  }
  // Wake the program's wait once the device has come to the frame it waits for.
  std::int64_t wakeAt = wakeAtFrame_.load();
  if (taken >= wakeAt && wakeAtFrame_.compare_exchange_strong(wakeAt, noFrame)) wakeup_.signal();
}

std::int64_t SdlAudio::framesLostToGap(std::int64_t first, double nowSeconds) {
  if (nowSeconds - openedSeconds_ < kGapSettleSeconds) return 0;
  const double rate = timeline_.sampleRateHz();
  leads_[leadCount_ % leads_.size()] = {nowSeconds, nowSeconds * rate - static_cast<double>(first)};
  ++leadCount_;
  double recent = std::numeric_limits<double>::infinity();
  double before = recent;
  std::size_t recentRequests = 0;
  const std::size_t known = std::min(leadCount_, leads_.size());
  for (std::size_t i = 0; i < known; ++i) {
    const double age = nowSeconds - leads_[i].seconds;
    if (age <= kGapRecentSeconds) {
      recent = std::min(recent, leads_[i].frames);
      ++recentRequests;
    } else if (age <= kGapHistorySeconds) {
      before = std::min(before, leads_[i].frames);
    }
  }
  if (recentRequests < kGapLeastRecentRequests || before == std::numeric_limits<double>::infinity() ||
      recent - before <= kGapLeastSeconds * rate) {
    return 0;
  }
  const auto lost = static_cast<std::int64_t>(std::llround(recent - before));
  // The recent requests, counted again past the gap, stand where the ones before did.
  for (std::size_t i = 0; i < known; ++i)
    if (nowSeconds - leads_[i].seconds <= kGapRecentSeconds) leads_[i].frames -= static_cast<double>(lost);
  return lost;
}

std::int64_t SdlAudio::schedule(std::span<const Tone> tones) {
  start();
  const bool resuming = suspended_;
  if (resuming) resumeCount();
  if (!resuming && !opened()) {
    const auto scheduled = timeline_.schedule(tones, framesPlayed());
    return scheduled.empty() ? timeline_.endFrame() : scheduled.front().startFrame;
  }
  std::int64_t first = 0;
  {
    // Under the hand-over lock the callback claims no frames: the tones go on the timeline at or
    // after the first frame it has not claimed.
    const std::lock_guard lock(pendingMutex_);
    const auto scheduled = timeline_.schedule(tones, nextFrame_.load());
    pending_.insert(pending_.end(), scheduled.begin(), scheduled.end());
    placedEndFrame_.store(timeline_.endFrame());
    first = scheduled.empty() ? timeline_.endFrame() : scheduled.front().startFrame;
  }
  if (resuming) resume();
  return first;
}

void SdlAudio::scheduleAt(std::span<const Tone> tones, std::int64_t startFrame) {
  start();
  const bool resuming = suspended_;
  if (resuming) resumeCount();
  if (!resuming && !opened()) {
    timeline_.scheduleAt(tones, startFrame, framesPlayed());
    return;
  }
  {
    const std::lock_guard lock(pendingMutex_);
    const auto scheduled = timeline_.scheduleAt(tones, startFrame, nextFrame_.load());
    pending_.insert(pending_.end(), scheduled.begin(), scheduled.end());
    placedEndFrame_.store(timeline_.endFrame());
  }
  if (resuming) resume();
}

double SdlAudio::soundSeconds(double nowSeconds, double stallSeconds, bool& stalled) {
  const double rate = timeline_.sampleRateHz();
  stalled = false;
  if (!opened()) return static_cast<double>(clockBaseFrames_) / rate + (nowSeconds - clockBaseSeconds_);
  // Read without the device's lock: the callback must never wait for a program kept from running.
  const Request request = lastRequest();
  const double takenAt = request.seconds < 0 ? openedSeconds_ : request.seconds;
  const double since = nowSeconds - takenAt;
  // SDL's count of frames taken runs one buffer ahead of what is heard. A stream of our own holds
  // more than that, so its clock is what it says is heard, one SDL buffer on: the metronome's swing
  // is shown as far ahead of its ticks as through SDL, and still places them well before the
  // stream takes them.
  const double base = pulse_ ? request.heard + kBufferFrames : static_cast<double>(request.taken);
  if (since > stallSeconds + startAllowanceSeconds()) {
    stalled = true;
    return base / rate;
  }
  // Requests come a request's frames apart: the clock runs on that far.
  const auto runOn = static_cast<double>(request.frames > 0 ? request.frames : bufferFrames_);
  const double frame = base + std::clamp(since * rate, 0.0, runOn);
  if (!pulse_) return frame / rate;
  // The server's word on what is heard wavers by a few frames from one request to the next: the
  // clock never steps back for it.
  lastSoundFrame_ = std::max(lastSoundFrame_, frame);
  return lastSoundFrame_ / rate;
}

double SdlAudio::audibleFrame(double nowSeconds) {
  if (!opened()) return static_cast<double>(framesPlayed());
  const Request request = lastRequest();
  if (request.seconds < 0) return request.heard;
  // Never past where the next request would put it: a late request does not let the clock run on.
  const double since = std::max(0.0, nowSeconds - request.seconds) * timeline_.sampleRateHz();
  return request.heard + std::min(since, static_cast<double>(request.frames));
}

std::int64_t SdlAudio::framesPlayed() {
  if (opened()) return framesTaken_.load();
  const double since = seconds() - clockBaseSeconds_;
  return clockBaseFrames_ + static_cast<std::int64_t>(std::floor(since * timeline_.sampleRateHz()));
}

}  // namespace fw
