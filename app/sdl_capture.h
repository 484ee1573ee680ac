#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

namespace fw {

class PulseCapture;

// The capture device (microphone or line input) for the program's hearing: opened on the first
// take(), mono floats at kInputRateHz (SDL or the sound server converts from the device's own
// format), kept in a buffer of at most kHeardSecondsKept between two takes. Where SDL's sound goes
// to a PulseAudio server, a record stream of the program's own (pulse_stream.h) takes SDL's place,
// since nothing of it waits for the server.
//
// A device that goes away is let go at the take() that finds it gone: SDL said it was removed, the
// sound server failed or went away, or nothing has come from it for kSilentSeconds (a server that
// has stopped running delivers nothing and says nothing). The take() after one that found no
// device opens it again, as does one after a pause that finds the device gone: each new listening
// tries afresh.
class SdlCapture {
 public:
  // How long a device may deliver nothing before it counts as gone; one just opened may take
  // kStartSeconds for its first sound, since a sound server's source that nothing recorded from may
  // have run ahead as far as its longest latency (PulseAudio's is 2 s).
  static constexpr double kSilentSeconds = 1.0;
  static constexpr double kStartSeconds = 3.0;

  SdlCapture();
  ~SdlCapture();
  SdlCapture(const SdlCapture&) = delete;
  SdlCapture& operator=(const SdlCapture&) = delete;

  // The device to open, by its name; "" (the default) takes the system's default device. Only
  // before the first take().
  void choose(std::string deviceName) { deviceName_ = std::move(deviceName); }
  // Appends what was captured since the last call; false when no capture device could be opened
  // or the one open has gone away (why is said on stderr, once until a device opens again).
  bool take(std::vector<float>& samples);
  // Forgets what was captured so far, for a stretch that must not be heard (the program sounds).
  void drop();

  // The names of the capture devices SDL sees.
  static std::vector<std::string> deviceNames();

 private:
  static void callback(void* capture, std::uint8_t* stream, int length);
  void keep(std::span<const float> samples);
  bool isOpen() const { return device_ != 0 || pulse_ != nullptr; }
  bool open();
  void close();
  // Why the open device counts as gone, or "".
  std::string goneBecause();
  // Says why there is no device, once until one opens again; `opening` (it never opened) names the
  // devices there are.
  void sayNoInput(const std::string& why, bool opening = false);
  double seconds() const;

  std::string deviceName_;
  bool sdlAudio_ = false;  // holds a reference to SDL's audio, so that the sound's losing it keeps ours
  std::uint32_t device_ = 0;
  std::unique_ptr<PulseCapture> pulse_;
  bool said_ = false;  // why there is no device has been said since one last opened
  // Deliveries from the device, counted by its thread, and when take() last saw the count move.
  std::atomic<std::uint64_t> deliveries_{0};
  std::uint64_t deliveriesSeen_ = 0;
  double deliverySeenSeconds_ = 0;
  double lastTakeSeconds_ = -1e9;
  const std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  std::mutex mutex_;
  std::vector<float> buffer_;  // guarded by mutex_
};

}  // namespace fw
