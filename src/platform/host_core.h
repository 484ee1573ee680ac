#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host.h"
#include "platform/host_devices.h"
#include "platform/key_buffer.h"
#include "platform/own_sound_watch.h"
#include "platform/present_policy.h"

namespace fw {

// The Host of a program that shows the screen and sounds its notes on real devices, the window and
// the page alike: every wait, what is shown when, sound and the wait for it, hearing while our own
// sound plays. The devices (host_devices.h) only carry out what it decides.
//
// Every wait is one loop: look around (take what came in, keep the sound device up, show the
// screen if a picture is due), end if what was waited for is there or the deadline has come, and
// block in the system until the next moment that needs a look (the deadline, the next picture, the
// sound device's next top-up) or until something comes in.
//
// A picture drawn for a sound (the screen changed, then play() queued the sound) is shown when
// that sound is heard (PresentPolicy); any other change at the next look, at most once a display's
// interval. play() returns a lead before its sound's end, so the next string joins on; a sound
// device that takes nothing for FrameWait::kStallSeconds beyond what the notes needed is let go
// (or, where it cannot be, no longer waited for).
class HostCore : public Host {
 public:
  // Pictures handed over ahead (showAhead): at most this far ahead, and when that much is held,
  // the program sleeps until this much less is. The metronome then wakes for its pictures five
  // times a second rather than for each of its seventy steps (at 150), and for each of its ticks; a
  // key is still taken at once, since the wait wakes for it, and leaving shows what is held back at
  // once. A fifth of a second held made the window's main thread 0.6 ms a second cheaper than a
  // tenth.
  static constexpr double kAheadSeconds = 0.22;
  static constexpr double kAheadBatchSeconds = 0.2;

  struct Devices {
    HostClock& clock;
    KeysIn& keys;
    FramesOut& frames;
    SoundOut& sound;
    SamplesIn& input;
  };
  // wakesLateSeconds: how late the system's waits end (whole milliseconds rounded up end about a
  // millisecond late); a held picture is aimed that much before its sound, to centre it on it.
  explicit HostCore(const Devices& devices, double wakesLateSeconds = 0);

  void attachScreen(const Screen& screen) override;
  std::string pollKey() override;
  void waitForKey(double deadlineSeconds) override;
  double monotonicSeconds() override { return clock_.nowSeconds(); }
  void sleepUntil(double deadlineSeconds) override;
  std::string timeOfDay() override;
  void play(std::string_view macro, std::span<const Tone> tones) override;
  void beep() override;
  double soundSeconds() override;
  void playAt(std::string_view macro, std::span<const Tone> tones, double startSeconds) override;
  void playHeardAt(std::string_view macro, std::span<const Tone> tones, double startSeconds) override;
  bool hearsWhileSounding() override;
  bool showsPicturesAhead() override { return frames_.showsAhead(); }
  void showAhead(double soundSeconds, double wakeBySeconds) override;
  double soundHeldAheadSeconds() override;
  // Waits while the user is asked for the input device (a key ends the wait too), then hears.
  bool hear(std::vector<float>& samples) override;

  // Shows the screen as it is now, whether it changed or not.
  void presentNow();
  // Keeps the screen up until a key, the end of the program (the window's close) or the time limit,
  // whichever comes first; for a last message before the program ends.
  void holdFinalScreen(double maxSeconds);

 protected:
  // The keys typed and not yet taken, for a device that hands its keys over as they come.
  KeyBuffer& keys() { return keys_; }
  // One look around a wait: what came in, the sound device kept up, and a picture if one is due.
  void lookAround();
  // Hearing without waiting for the user's answer: what came in while our own sound may have been
  // heard (OwnSoundWatch, with the device's tail) is dropped unless the user listens through
  // headphones.
  bool hearWithoutWaiting(std::vector<float>& samples);

 private:
  // Waits until done() holds or the clock reaches the deadline, looking around meanwhile.
  void waitUntil(double deadlineSeconds, const std::function<bool()>& done);
  // Waits until the sound device has taken `frame`, or the clock has counted to it without one.
  void waitForFrame(std::int64_t frame);
  void takeInput();
  void holdPictureFor(std::int64_t onsetFrame);
  bool liveChanged();
  PresentPolicy::Look presentLook();
  void presentIfDue();
  // onsetFrame and atSeconds as in FramesOut::Picture.
  void show(const Screen::Pixels& pixels, std::uint64_t change, std::int64_t onsetFrame,
            double atSeconds = -1);
  // Any wait but showAhead's ends the pictures handed over ahead; what is held back is shown.
  void endAhead();
  // Waits, taking what comes in, until a key is waiting or the clock reaches the deadline.
  void waitAhead(double deadlineSeconds);
  double framesToSeconds(std::int64_t frames) { return static_cast<double>(frames) / sound_.sampleRateHz(); }

  HostClock& clock_;
  KeysIn& keysIn_;
  FramesOut& frames_;
  SoundOut& sound_;
  SamplesIn& input_;
  const double wakesLateSeconds_;

  const Screen* screen_ = nullptr;
  PresentPolicy present_;
  bool ahead_ = false;
  double aheadAtSeconds_ = 0;  // when the picture being drawn is to be shown
  KeyBuffer keys_;
  OwnSoundWatch ownSound_;
};

}  // namespace fw
