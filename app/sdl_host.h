#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host.h"
#include "platform/sound_timeline.h"
#include "platform/square_synth.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Keysym;
union SDL_Event;

namespace fw {

// The window could not be opened: there is no display, or it refused us.
class NoDisplay : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The window program's host on SDL2: a resizable window showing the screen scaled by whole
// numbers, the keyboard as PC key codes, the steady clock, and sound through the audio device.
//
// Every wait blocks in the OS (SDL_WaitEventTimeout) and shows the screen when it has changed, at
// most once per display frame. Closing the window throws ProgramEnd{windowClosed} from whatever
// wait the program is in. Without an audio device the program still runs, its notes timed by the
// clock on the same sample timeline.
class SdlHost final : public Host {
 public:
  // Frames per buffer asked of the audio device; the wait for a string to sound ends two buffers
  // before its end, so the next string is queued before the device needs it.
  static constexpr int kAudioBufferFrames = 1024;

  // Opens the window and the audio device; throws NoDisplay when there is no window to be had.
  SdlHost();
  ~SdlHost() override;
  SdlHost(const SdlHost&) = delete;
  SdlHost& operator=(const SdlHost&) = delete;

  void attachScreen(const Screen& screen) override;
  std::string pollKey() override;
  void waitForKey(double deadlineSeconds) override;
  double monotonicSeconds() override;
  void sleepUntil(double deadlineSeconds) override;
  std::string timeOfDay() override;
  void play(std::string_view macro, std::span<const Tone> tones) override;
  void beep() override;

  // Shows the screen as it is now, whether it changed or not.
  void presentNow() { present(); }
  // Keeps the window up until a key, the window's close or the time limit, whichever comes first;
  // for a last message before the program ends.
  void holdFinalScreen(double maxSeconds);
  // Frames of sound the audio device has taken so far, or, without a device, the frames the clock
  // has passed since the sound went clock-timed.
  std::int64_t framesPlayed();
  bool hasSound() const { return audioDevice_ != 0; }

 private:
  static void audioCallback(void* host, std::uint8_t* stream, int length);

  void openWindow();
  void openAudio();
  void loseSound(const std::string& why);
  void readRefreshRate();

  // Waits in the OS until done() holds or the monotonic clock reaches the deadline, handling events
  // and showing the screen meanwhile.
  void waitUntil(double deadlineSeconds, const std::function<bool()>& done);
  void waitForFrame(std::int64_t frame);
  void handleEvents();
  void handleEvent(const SDL_Event& event);
  void handleKeyDown(const SDL_Keysym& key, bool repeat);
  void pushKey(std::string key);
  void toggleFullScreen();

  void presentIfDue();
  double nextPresentSeconds() const;
  bool screenChanged() const;
  void present();

  const std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  const Screen* screen_ = nullptr;
  std::vector<std::uint32_t> rgbPixels_;
  std::uint64_t presentedChange_ = 0;
  bool mustPresent_ = true;  // shown picture is stale: window exposed, resized, new renderer
  double lastPresentSeconds_ = -1.0;
  double framePeriodSeconds_ = 1.0 / 60.0;

  std::deque<std::string> keys_;

  // Sound. The count of frames the device has taken is the master clock of the timeline.
  std::uint32_t audioDevice_ = 0;
  std::uint32_t audioWakeEvent_ = 0;
  int deviceBufferFrames_ = kAudioBufferFrames;
  std::atomic<std::int64_t> framesConsumed_{0};
  std::atomic<std::int64_t> wakeAtFrame_{std::numeric_limits<std::int64_t>::max()};
  SoundTimeline timeline_;
  SquareSynth synth_;  // rendered by the audio callback; changed only under the device lock
  // Without a device: the frame count and clock reading the clock-timed count starts from.
  std::int64_t clockBaseFrames_ = 0;
  double clockBaseSeconds_ = 0;
};

}  // namespace fw
