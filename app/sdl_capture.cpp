/*
 * Captures mono float sound through SDL and keeps the latest stretch of it until the program asks.
 * The first take() opens the device; from then on SDL's audio thread appends to a shared buffer
 * and take() empties it, both under one mutex. A failed open is reported on stderr and leaves the
 * device at 0, on which take() returns false and drop() does nothing.
 */
#include "sdl_capture.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <iostream>

#include "platform/host.h"

namespace fw {

namespace {

// A short buffer keeps the delay from the string to the reading small.
constexpr int kCaptureBufferFrames = 512;
constexpr auto kKeptSamples = static_cast<std::size_t>(kHeardSecondsKept * kInputRateHz);

}  // namespace

SdlCapture::~SdlCapture() {
  if (device_ != 0) SDL_CloseAudioDevice(device_);
}

// The 1 asks SDL for capture devices rather than playback ones. A count of -1, SDL's answer when
// it cannot tell, gives an empty list.
std::vector<std::string> SdlCapture::deviceNames() {
  std::vector<std::string> names;
  const int count = SDL_GetNumAudioDevices(1);
  for (int i = 0; i < count; ++i) {
    if (const char* name = SDL_GetAudioDeviceName(i, 1)) names.emplace_back(name);
  }
  return names;
}

void SdlCapture::open() {
  // Set before anything can fail, so that a failure is not tried and printed again at each take().
  tried_ = true;
  if (SDL_WasInit(SDL_INIT_AUDIO) == 0 && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    std::cerr << "fretwise: no sound input: " << SDL_GetError() << "\n";
    return;
  }
  SDL_AudioSpec wanted{};
  wanted.freq = kInputRateHz;
  wanted.format = AUDIO_F32SYS;
  wanted.channels = 1;
  wanted.samples = kCaptureBufferFrames;
  wanted.callback = &SdlCapture::callback;
  wanted.userdata = this;
  SDL_AudioSpec obtained{};
  const char* name = deviceName_.empty() ? nullptr : deviceName_.c_str();
  // No changes allowed: SDL converts from whatever the device delivers.
  device_ = SDL_OpenAudioDevice(name, 1, &wanted, &obtained, 0);
  if (device_ == 0) {
    std::cerr << "fretwise: no sound input";
    if (name != nullptr) std::cerr << " \"" << deviceName_ << "\"";
    std::cerr << ": " << SDL_GetError() << "\n";
    const std::vector<std::string> names = deviceNames();
    if (!names.empty()) {
      std::cerr << "fretwise: the capture devices are:\n";
      for (const std::string& each : names) std::cerr << "  " << each << "\n";
    }
    return;
  }
  // SDL opens a device paused: no callback comes before this.
  SDL_PauseAudioDevice(device_, 0);
}

void SdlCapture::callback(void* capture, std::uint8_t* stream, int length) {
  auto& self = *static_cast<SdlCapture*>(capture);
  const std::size_t count = static_cast<std::size_t>(length) / sizeof(float);
  const std::lock_guard lock(self.mutex_);
  const std::size_t base = self.buffer_.size();
  self.buffer_.resize(base + count);
  std::memcpy(self.buffer_.data() + base, stream, count * sizeof(float));
  // When nobody takes the samples the oldest go: 512 arriving at a full buffer push out the first
  // 512.
  if (self.buffer_.size() > kKeptSamples)
    self.buffer_.erase(self.buffer_.begin(), self.buffer_.begin() + static_cast<std::ptrdiff_t>(
                                                                        self.buffer_.size() - kKeptSamples));
}

// Appends to what the caller already has. True with nothing added means that no sound has come
// since the last call.
bool SdlCapture::take(std::vector<float>& samples) {
  if (!tried_) open();
  if (device_ == 0) return false;
  const std::lock_guard lock(mutex_);
  samples.insert(samples.end(), buffer_.begin(), buffer_.end());
  buffer_.clear();
  return true;
}

// Silences the waiting samples but keeps their number, so the next take() still hands over the
// same length of time.
void SdlCapture::drop() {
  if (device_ == 0) return;
  const std::lock_guard lock(mutex_);
  std::fill(buffer_.begin(), buffer_.end(), 0.0f);
}

}  // namespace fw
