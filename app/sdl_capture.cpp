#include "sdl_capture.h"

#include <SDL.h>

#include <algorithm>
#include <iostream>
#include <string_view>

#include "platform/host.h"
#include "pulse_stream.h"

namespace fw {

namespace {

// A short buffer keeps the delay from the string to the reading small; 23 ms is within what
// listening waits between two looks, and the capture thread wakes half as often as at 512 frames.
constexpr int kCaptureBufferFrames = 1024;
constexpr auto kKeptSamples = static_cast<std::size_t>(kHeardSecondsKept * kInputRateHz);

}  // namespace

SdlCapture::SdlCapture() = default;

SdlCapture::~SdlCapture() {
  close();
  if (sdlAudio_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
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

double SdlCapture::seconds() const {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

void SdlCapture::sayNoInput(const std::string& why, bool opening) {
  if (said_) return;
  said_ = true;
  std::cerr << "fretwise: no sound input";
  if (!deviceName_.empty()) std::cerr << " \"" << deviceName_ << "\"";
  std::cerr << ": " << why << "\n";
  // A device that never opened may be named wrongly: the names to choose from.
  if (!opening) return;
  const std::vector<std::string> names = deviceNames();
  if (!names.empty()) {
    std::cerr << "fretwise: the capture devices are:\n";
    for (const std::string& each : names) std::cerr << "  " << each << "\n";
  }
}

bool SdlCapture::open() {
  // A reference of our own: the sound, losing its device, lets go of SDL's audio, which would
  // close this device with it.
  if (!sdlAudio_) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      sayNoInput(SDL_GetError());
      return false;
    }
    sdlAudio_ = true;
  }
  {
    const std::lock_guard lock(mutex_);
    buffer_.clear();
  }
  deliveries_.store(0);
  deliveriesSeen_ = 0;
  deliverySeenSeconds_ = seconds();
  const char* driver = SDL_GetCurrentAudioDriver();
  if (driver != nullptr && std::string_view(driver) == "pulseaudio") {
    std::string refused;
    pulse_ = PulseCapture::start(
        "Fretwise", deviceName_, kInputRateHz, kCaptureBufferFrames,
        [this](std::span<const float> samples) { keep(samples); }, refused);
    if (pulse_) return true;  // whether the server takes it shows at the next takes
    // Built without the library, or no main loop: SDL's own stream.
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
    sayNoInput(SDL_GetError(), true);
    return false;
  }
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void SdlCapture::close() {
  pulse_.reset();
  if (device_ != 0) SDL_CloseAudioDevice(device_);
  device_ = 0;
}

void SdlCapture::callback(void* capture, std::uint8_t* stream, int length) {
  static_cast<SdlCapture*>(capture)->keep(
      std::span(reinterpret_cast<const float*>(stream), static_cast<std::size_t>(length) / sizeof(float)));
}

void SdlCapture::keep(std::span<const float> samples) {
  const std::lock_guard lock(mutex_);
  buffer_.insert(buffer_.end(), samples.begin(), samples.end());
  if (buffer_.size() > kKeptSamples)
    buffer_.erase(buffer_.begin(),
                  buffer_.begin() + static_cast<std::ptrdiff_t>(buffer_.size() - kKeptSamples));
  deliveries_.fetch_add(1, std::memory_order_relaxed);
}

std::string SdlCapture::goneBecause() {
  std::string why;
  if (pulse_ && pulse_->failed(why)) return why;
  // A device SDL found removed goes on delivering silence.
  if (device_ != 0 && SDL_GetAudioDeviceStatus(device_) == SDL_AUDIO_STOPPED) return "the device was removed";
  const double now = seconds();
  const std::uint64_t deliveries = deliveries_.load(std::memory_order_relaxed);
  if (deliveries != deliveriesSeen_) {
    deliveriesSeen_ = deliveries;
    deliverySeenSeconds_ = now;
    return "";
  }
  const double allowed = deliveries == 0 ? kStartSeconds : kSilentSeconds;
  if (now - deliverySeenSeconds_ > allowed) return "nothing came from the device";
  return "";
}

bool SdlCapture::take(std::vector<float>& samples) {
  // Listening takes 25 times a second; a take after a pause starts a new listening, which opens
  // afresh a device that went away meanwhile.
  const double now = seconds();
  const bool resumed = now - lastTakeSeconds_ > kSilentSeconds;
  lastTakeSeconds_ = now;
  if (!isOpen()) return open();
  if (const std::string why = goneBecause(); !why.empty()) {
    if (resumed) {
      close();
      return open();
    }
    // Gone before anything came from it: it never opened.
    sayNoInput(why, deliveriesSeen_ == 0);
    close();
    return false;
  }
  if (deliveriesSeen_ > 0) said_ = false;  // it works: a failure after is news
  const std::lock_guard lock(mutex_);
  samples.insert(samples.end(), buffer_.begin(), buffer_.end());
  buffer_.clear();
  return true;
}

void SdlCapture::drop() {
  if (!isOpen()) return;
  const std::lock_guard lock(mutex_);
  std::fill(buffer_.begin(), buffer_.end(), 0.0f);
}

}  // namespace fw
