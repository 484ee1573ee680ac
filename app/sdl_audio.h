#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "platform/music_macro.h"
#include "platform/sound_timeline.h"
#include "platform/square_synth.h"
#include "wakeup.h"

namespace fw {

class PulseStream;

// The audio device and the one sample timeline the program's notes go on. The count of frames the
// device has taken is the master clock of the timeline. Without a device (none there, or it failed
// on the way) the clock goes on counting frames at the device's rate, so notes keep their timing.
//
// A sound server that runs dry (its client or the server itself kept from running) plays silence
// and then goes on with the stream where it stopped: everything after would sound late by the gap.
// The count then follows the server's clock instead: the gap shows as a lasting step in how far the
// steady clock is ahead of the count at the device's requests, and the frames of the gap are passed
// over, so that what was placed after them sounds when it was meant to.
//
// While nothing sounds or is placed for a while the device is closed, the frames counted on by the
// clock meanwhile, and opened again by the next sound placed: a sound server otherwise wakes the
// program for every buffer of silence.
//
// Where SDL's sound goes to a PulseAudio server, the program opens a stream of its own on it
// (pulse_stream.h), which wakes it half as often, keeps the server's clock across a gap by itself
// and says how late what it takes is heard.
class SdlAudio {
 public:
  // Frames per buffer asked of the device; a sound server asked for one buffer holds about that
  // much in all. 2048 (43 ms): on a machine with every core busy a server still ran dry now and
  // then, for up to a tenth of a second, whatever the buffer (4096 ran dry as often); the gaps are
  // then passed over, which needs a few requests a quarter of a second, and the picture of the
  // metronome, shown by the frames taken, runs only one buffer ahead of what is heard.
  static constexpr int kBufferFrames = 2048;
  // A stream of our own on a sound server: PulseAudio splits a stream's latency into its sink's,
  // twice over, and two requests. 64 ms in all leaves the sink the 10.7 ms it had under SDL's
  // stream (less would wake the server far more often) and asks for 21.3 ms at a time, twice as
  // much as SDL's stream was asked for.
  static constexpr int kStreamFrames = 3072;
  static constexpr int kRequestFrames = 1024;
  // While only the metronome sounds, its ticks placed further ahead, the stream holds 200 ms, asked
  // for 67 ms at a time: the server's sink then renders about every 67 ms rather than every 11, and
  // it and the program wake less than half as often.
  static constexpr int kHeldStreamFrames = 9600;
  static constexpr int kHeldRequestFrames = 3200;
  // Nothing sounding or placed for this long closes the device.
  static constexpr double kIdleSeconds = 2.0;
  // A device just opened may take this long more than usual to ask for a second buffer: a sound
  // server's sink that had nothing to play may have rendered silence as far ahead as its longest
  // latency (PulseAudio's is 2 s), which a new stream cannot take back.
  static constexpr double kStartSeconds = 2.5;

  // Sound for the program, from start() on; until then the clock counts the frames. The callback
  // signals `wakeup` once the device has taken the frame asked for with wakeAt(), and once it has
  // seen the device idle. Seconds are counted from `start`.
  SdlAudio(Wakeup& wakeup, std::chrono::steady_clock::time_point start);
  // Connects to the sound system and opens the default device, once; the first sound placed does
  // it too. Reaching a sound server takes a few milliseconds (many more where its sink must wake
  // first): the window shows its first picture before.
  void start();
  bool started() const { return started_; }
  // Lets the sound fade rather than stop dead, then closes the device.
  ~SdlAudio();
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;

  // Before start() the answer is yes: nothing has said otherwise yet.
  bool hasSound() const { return !started_ || opened() || suspended_; }
  // The device is open and taking sound (not closed while idle, not lost).
  bool deviceOpen() const { return opened(); }
  // Closes the device once it has had nothing to play for kIdleSeconds; the next sound placed
  // opens it again. Cheap while the device is busy.
  void suspendIfIdle();
  // How much longer than usual the device may take to ask for more: kStartSeconds until it has
  // taken more since it opened than it holds, holding more or not (so it has played some of it).
  double startAllowanceSeconds() const {
    return framesTaken_.load() - openFrame_ > 2 * kHeldStreamFrames ? 0.0 : kStartSeconds;
  }
  // Frames of the timeline passed over so far because the device ran dry.
  std::int64_t framesPassedOver() const { return framesPassedOver_.load(); }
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
  // The frame reaching the listener at this moment (seconds from `start`): as far behind the
  // device's last request as the device said (SDL's, one buffer; a stream of our own, the server's
  // latency), moving on at its rate between its requests. Without a device, the frame the clock has
  // counted to.
  double audibleFrame(double nowSeconds);
  // The sound clock, in seconds of the timeline: the frames the device has taken, run on at its
  // rate between its requests but never past the next one, so it keeps the device's own pace
  // (which drifts from the steady clock) and never steps back. Without a device, the clock's
  // count. `stalled` is set when the device has taken nothing for longer than stallSeconds.
  double soundSeconds(double nowSeconds, double stallSeconds, bool& stalled);
  int sampleRateHz() const { return timeline_.sampleRateHz(); }
  double framesToSeconds(std::int64_t frames) const { return timeline_.framesToSeconds(frames); }

  // While nothing is placed less than holdingMoreSeconds() further ahead than usual (the metronome's
  // ticks, its steps handed to the window ahead), a stream of our own holds that much more.
  void holdMore(bool more);
  // How much more the stream holds while holdMore() is on; 0 where it holds no more.
  double holdingMoreSeconds() const;

  // Asks for a wake-up when the device has taken this frame; noFrame asks for none.
  static constexpr std::int64_t noFrame = std::numeric_limits<std::int64_t>::max();
  void wakeAt(std::int64_t frame) { wakeAtFrame_.store(frame); }

 private:
  static void callback(void* audio, std::uint8_t* stream, int length);
  // The device asks for `out`, whose first frame it will play lagFrames after the one heard now.
  void fill(std::span<std::int16_t> out, double lagFrames);
  double seconds() const;
  // Opens the device and starts it.
  bool open();
  bool opened() const;
  void lockDevice();
  void unlockDevice();
  void closeDevice();
  // Coming back from idle: the count goes on from the frame the clock has come to, then the device
  // opens.
  void resumeCount();
  void resume();
  bool pendingEmpty();
  // The device's last request, as the callback published it, and the frames taken with it.
  struct Request {
    std::int64_t frames = 0;
    double seconds = -1;
    double heard = 0;  // the frame heard at the request
    std::int64_t taken = 0;
  };
  void publishRequest(std::int64_t frames, double seconds, double heard);
  Request lastRequest() const;
  // At a request of the device for `first` onwards: the frames lost to a gap of the device's,
  // found from how far the steady clock runs ahead of the count.
  std::int64_t framesLostToGap(std::int64_t first, double nowSeconds);

  const std::chrono::steady_clock::time_point start_;
  Wakeup& wakeup_;
  std::uint32_t device_ = 0;            // SDL's device, when the sound goes through SDL
  std::unique_ptr<PulseStream> pulse_;  // the stream of our own, on a sound server
  int bufferFrames_ = kBufferFrames;
  std::atomic<std::int64_t> framesTaken_{0};
  // The device's last request: its length, when it came (seconds from start, -1 before the first)
  // and the frame heard then. Written by the callback, read by the program, under a sequence count.
  std::atomic<std::uint64_t> requestSequence_{0};
  std::atomic<std::int64_t> requestFrames_{0};
  std::atomic<double> requestSeconds_{-1};
  std::atomic<double> requestHeard_{0};
  // Tones placed by the program, handed to the callback under pendingMutex_, which the callback
  // only tries for: on a busy machine the program may be kept from running while it holds it,
  // and the device must not wait for it. nextFrame_: the first frame no request has claimed.
  static constexpr std::size_t kPendingTones = 256;
  std::mutex pendingMutex_;
  std::vector<ScheduledTone> pending_;
  std::atomic<std::int64_t> nextFrame_{0};
  std::atomic<std::int64_t> placedEndFrame_{0};  // the timeline's end, for the callback's idle check
  double openedSeconds_ = 0;                     // when the device was opened: the sound clock's start
  std::atomic<std::int64_t> wakeAtFrame_{noFrame};
  SoundTimeline timeline_;
  SquareSynth synth_;  // the callback's; the program touches it only under the device lock
  // Without a device: the frame count and clock reading the clock-timed count starts from.
  std::int64_t clockBaseFrames_ = 0;
  double clockBaseSeconds_ = 0;
  bool started_ = false;               // start() has been called
  bool suspended_ = false;             // closed while idle; opened by the next sound
  std::atomic<bool> idleSeen_{false};  // the callback saw kIdleSeconds of nothing to play
  std::int64_t openFrame_ = 0;         // the count when the device last opened
  double lastSoundFrame_ = 0;          // the stream's sound clock, as last read
  // Gaps are looked for only where the device has a clock of its own: SDL's disk and dummy drivers
  // take sound whenever they are run, so a late run of theirs loses nothing.
  bool followsDeviceClock_ = false;
  // How far the steady clock was ahead of the count at the device's recent requests, in frames,
  // with the request's time: oldest overwritten first.
  struct Lead {
    double seconds = 0;
    double frames = 0;
  };
  std::array<Lead, 128> leads_{};
  std::size_t leadCount_ = 0;
  std::atomic<std::int64_t> framesPassedOver_{0};
};

}  // namespace fw
