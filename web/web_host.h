#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host.h"
#include "platform/key_buffer.h"
#include "platform/own_sound_watch.h"
#include "platform/present_policy.h"
#include "platform/screen.h"
#include "web_audio.h"
#include "web_keys.h"

namespace fw {

// The page's host: the canvas, the keyboard through html5.h, the page's clock, and sound through
// Web Audio (web_audio.h).
//
// The program's blocking flow is kept by Asyncify: every wait suspends the program and hands the
// page back to the browser until a key comes, the deadline passes, a frame is due or the sound
// needs topping up, so a program that waits for a key costs no CPU. The screen is shown when it
// has changed, at most once per display frame; what was drawn for a note is shown when the note
// is heard, as in the window.
class WebHost final : public Host {
 public:
  WebHost();
  ~WebHost() override;
  WebHost(const WebHost&) = delete;
  WebHost& operator=(const WebHost&) = delete;

  void attachScreen(const Screen& screen) override;
  std::string pollKey() override;
  void waitForKey(double deadlineSeconds) override;
  double monotonicSeconds() override;
  void sleepUntil(double deadlineSeconds) override;
  std::string timeOfDay() override;
  void play(std::string_view macro, std::span<const Tone> tones) override;
  void beep() override;
  double soundSeconds() override;
  void playAt(std::string_view macro, std::span<const Tone> tones, double startSeconds) override;

  // Hearing: the input signal from the page's microphone (getUserMedia), mono at kInputRateHz,
  // in -1..1. Appends what has been heard since the last call (at most kHeardSecondsKept of
  // it) and returns true, or returns false when there is no microphone (none there, or the user
  // refused it). The first call asks for it. While the program's own sound plays, silence is
  // heard in its place (as many samples, all 0), unless the user listens through headphones (the
  // page's check box).
  // This is the host's hearing duty, Host::hear, as the listening work has it. While the browser
  // asks the user for the microphone, the first call waits for the answer (or a key).
  bool hear(std::vector<float>& samples) override;
  bool hearsWhileSounding() override;
  // The same without waiting for that answer (true while it is being asked for): for a look from
  // the page, outside the program's own waits.
  bool hearNow(std::vector<float>& samples);

  // Shows the screen as it is now, whether it changed or not.
  void presentNow();

  // A key pressed in the page; the page's own keys (full screen) are taken here. True when the
  // key was the program's or the page's, so the browser does nothing more with it.
  bool keyDown(const BrowserKey& key);

 private:
  void waitUntil(double deadlineSeconds, const std::function<bool()>& done);
  void waitForFrame(std::int64_t frame);

  void holdPictureFor(std::int64_t onsetFrame);
  PresentPolicy::Look presentLook();
  void presentIfDue();
  double nextPresentSeconds();
  void show(const Screen::Pixels& pixels, std::uint64_t change);

  OwnSoundWatch ownSound_;

  const double startMs_;
  WebAudio audio_;
  const Screen* screen_ = nullptr;
  bool presentedAny_ = false;
  PresentPolicy present_;
  KeyBuffer keys_;
  std::vector<std::uint8_t> rgba_;  // the canvas's picture, four bytes a pixel
};

}  // namespace fw
