#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <limits>
#include <span>
#include <string>

#include "platform/music_macro.h"
#include "platform/sound_timeline.h"
#include "platform/square_synth.h"

namespace fw {

// The audio device and the one sample timeline the program's notes go on. The count of frames the
// device has taken is the master clock of the timeline. Without a device (none there, or it failed
// on the way) the clock goes on counting frames at the device's rate, so notes keep their timing.
class SdlAudio {
 public:
  // Frames per buffer asked of the device.
  static constexpr int kBufferFrames = 1024;

  // Opens the default device. The callback pushes an SDL event of wakeEventType once the device
  // has taken the frame asked for with wakeAt(). Seconds are counted from `start`.
  SdlAudio(std::uint32_t wakeEventType, std::chrono::steady_clock::time_point start);
  // Lets the sound fade rather than stop dead, then closes the device.
  ~SdlAudio();
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;

  bool hasSound() const { return device_ != 0; }
  // SDL's id of the open device, 0 when there is none.
  std::uint32_t deviceId() const { return device_; }
  // From here on the notes are timed by the clock; prints why, once.
  void lose(const std::string& why);

  // Places the tones on the timeline and hands them to the synthesiser; returns the frame the
  // first one starts on.
  std::int64_t schedule(std::span<const Tone> tones);
  // Places the tones from startFrame, or the first free frame after what is queued or after the
  // frame the device renders next, and hands them to the synthesiser; returns at once.
  void scheduleAt(std::span<const Tone> tones, std::int64_t startFrame);
  std::int64_t endFrame() const { return timeline_.endFrame(); }
  // Frames of sound the device has taken so far, or the frames the clock has counted.
  std::int64_t framesPlayed();
  // The frames of one device buffer.
  int bufferFrames() const { return bufferFrames_; }
  // The frame reaching the listener at this moment (seconds from `start`): the device plays one
  // buffer behind the one it last asked for, and moves on at its rate between its requests. Without
  // a device, the frame the clock has counted to.
  double audibleFrame(double nowSeconds);
  // The sound clock, in seconds of the timeline: the frames the device has taken, run on at its
  // rate between its requests but never past the next one, so it keeps the device's own pace
  // (which drifts from the steady clock) and never steps back. Without a device, the clock's
  // count. `stalled` is set when the device has taken nothing for longer than stallSeconds.
  double soundSeconds(double nowSeconds, double stallSeconds, bool& stalled);
  int sampleRateHz() const { return timeline_.sampleRateHz(); }
  double framesToSeconds(std::int64_t frames) const { return timeline_.framesToSeconds(frames); }

  // Asks for a wake-up event when the device has taken this frame; noFrame asks for none.
  static constexpr std::int64_t noFrame = std::numeric_limits<std::int64_t>::max();
  void wakeAt(std::int64_t frame) { wakeAtFrame_.store(frame); }

 private:
  static void callback(void* audio, std::uint8_t* stream, int length);
  double seconds() const;

  const std::chrono::steady_clock::time_point start_;
  std::uint32_t wakeEventType_;
  std::uint32_t device_ = 0;
  int bufferFrames_ = kBufferFrames;
  std::atomic<std::int64_t> framesTaken_{0};
  // The device's last request: its first frame, its length and when it came (seconds from start,
  // -1 before the first). Written by the callback under the device lock, read under it.
  std::int64_t requestFirstFrame_ = 0;
  std::int64_t requestFrames_ = 0;
  double requestSeconds_ = -1;
  double openedSeconds_ = 0;  // when the device was opened: the sound clock's start
  std::atomic<std::int64_t> wakeAtFrame_{noFrame};
  SoundTimeline timeline_;
  SquareSynth synth_;  // rendered by the callback; changed only under the device lock
  // Without a device: the frame count and clock reading the clock-timed count starts from.
  std::int64_t clockBaseFrames_ = 0;
  double clockBaseSeconds_ = 0;
};

}  // namespace fw
