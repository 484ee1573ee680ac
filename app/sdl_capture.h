#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace fw {

// The capture device (microphone or line input) for the program's hearing: opened on the first
// take(), mono floats at kInputRateHz (SDL converts from the device's own format), kept in a
// buffer of at most kHeardSecondsKept between two takes.
class SdlCapture {
 public:
  SdlCapture() = default;
  ~SdlCapture();
  SdlCapture(const SdlCapture&) = delete;
  SdlCapture& operator=(const SdlCapture&) = delete;

  // The device to open, by its name; "" (the default) takes the system's default device. Only
  // before the first take().
  void choose(std::string deviceName) { deviceName_ = std::move(deviceName); }
  // Appends what was captured since the last call; false when no capture device could be opened
  // (why is said once on stderr).
  bool take(std::vector<float>& samples);
  // Forgets what was captured so far, for a stretch that must not be heard (the program sounds).
  void drop();

  // The names of the capture devices SDL sees.
  static std::vector<std::string> deviceNames();

 private:
  static void callback(void* capture, std::uint8_t* stream, int length);
  void open();

  std::string deviceName_;
  bool tried_ = false;
  std::uint32_t device_ = 0;
  std::mutex mutex_;
  std::vector<float> buffer_;  // guarded by mutex_
};

}  // namespace fw
