#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "hang_up_signal.h"
#include "platform/host_core.h"
#include "platform/host_devices.h"
#include "platform/key_buffer.h"
#include "present_trace.h"
#include "sdl_audio.h"
#include "sdl_capture.h"
#include "sdl_window.h"
#include "wakeup.h"

struct SDL_Keysym;
union SDL_Event;

namespace fw {

// The window program's devices on SDL2, for its HostCore: the window (sdl_window.h), the keyboard as
// PC key codes (sdl_keys.h), the steady clock, sound through the audio device (sdl_audio.h) and the
// capture device (sdl_capture.h).
//
// Waits block in the OS, on the display's connection and the audio's wake-up (on X11; elsewhere in
// SDL_WaitEventTimeout), SDL reading the display's events only when there are some. Closing the
// window throws ProgramEnd{windowClosed} from whatever wait the program is in. Sound comes up once
// the first picture is shown: reaching a sound server would hold the window back. Without an audio
// device the program still runs, its notes timed by the clock on the same sample timeline, and the
// window's title says so. A hang-up signal closes the program as SIGTERM does; a window destroyed
// by another client throws DisplayLost, and a lost connection to the display ends the process with
// one line on stderr and status 1.
class SdlDevices : public HostClock, public KeysIn, public FramesOut, public SoundOut, public SamplesIn {
 public:
  // Opens the window and the audio device; throws NoDisplay when there is no window to be had.
  SdlDevices();
  ~SdlDevices() override;
  SdlDevices(const SdlDevices&) = delete;
  SdlDevices& operator=(const SdlDevices&) = delete;

  double nowSeconds() override;

  void takeKeys(KeyBuffer& keys) override;
  void waitForInput(KeyBuffer& keys, double timeoutMs) override;

  double showIntervalSeconds() override;
  bool needsWholePicture() override { return window_.needsWholePicture(); }
  void invalidate() override { window_.invalidate(); }
  double show(const Picture& picture) override;
  void reshow() override { window_.refresh(); }
  bool showsAhead() override { return window_.showsAhead(); }
  void showAheadNow() override { window_.showAheadNow(); }
  void flush() override { window_.flush(); }

  int sampleRateHz() override { return audio_.sampleRateHz(); }
  std::int64_t schedule(std::span<const Tone> tones) override;
  void scheduleAt(std::span<const Tone> tones, std::int64_t startFrame) override;
  std::int64_t endFrame() override { return audio_.endFrame(); }
  std::int64_t framesPlayed() override { return audio_.framesPlayed(); }
  double audibleFrame(double nowSeconds) override { return audio_.audibleFrame(nowSeconds); }
  double soundSeconds(double nowSeconds, double stallSeconds) override;
  // Two buffers before its end: the next string is queued before the device needs it.
  std::int64_t returnLeadFrames() override { return 2 * audio_.bufferFrames(); }
  // Our sound goes on for a device buffer after the device has taken it.
  std::int64_t tailFrames() override { return audio_.bufferFrames(); }
  bool running() override { return audio_.deviceOpen(); }
  double startAllowanceSeconds() override { return audio_.startAllowanceSeconds(); }
  // The callback wakes the wait when it gets there.
  bool wakeAt(std::int64_t frame) override;
  void stalled() override { loseSound("the audio device stopped"); }
  void service() override { audio_.suspendIfIdle(); }
  double holdMore(bool more) override {
    audio_.holdMore(more);
    return audio_.holdingMoreSeconds();
  }

  bool take(std::vector<float>& samples) override { return capture_.take(samples); }
  void drop() override { capture_.drop(); }
  bool hearWhileSounding() override { return hearWhileSounding_; }

 protected:
  void chooseInput(std::string deviceName, bool hearWhileSounding);
  // Connects to the sound system first if the first picture has not done it yet.
  bool hasSound() {
    startSound();
    return audio_.hasSound();
  }

 private:
  void loseSound(const std::string& why);
  // Connects to the sound system and opens the device, once.
  void startSound();
  void showTitle();

  // Throws DisplayLost once the window has been destroyed under us.
  void checkWindow() const;
  // Has SDL read the display's events when it may find some.
  void readDisplay();
  void handleEvent(const SDL_Event& event, KeyBuffer& keys);
  void handleKeyDown(const SDL_Keysym& key, bool repeat, KeyBuffer& keys);

  const std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  SdlVideo video_;
  Wakeup wakeup_;
  SdlAudio audio_;
  SdlWindow window_;
  // The display's connection, for the waits to block on; -1 where SDL's own wait is used.
  int displayFd_ = -1;
  std::unique_ptr<EndSignalsWake> endSignalsWake_;
  double lastPumpSeconds_ = -1.0;  // when SDL last read the display's events
  double lastLookSeconds_ = -1.0;  // when the display was last looked at for events
  bool displayToRead_ = false;     // the last look found something for SDL to read

  PresentTrace trace_;

  SdlCapture capture_;
  bool hearWhileSounding_ = false;
};

// The window program's host: its devices under the host core, which decides everything else (when
// a picture is shown, every wait, the sound's waits and hearing while the program sounds).
class SdlHost final : private SdlDevices, public HostCore {
 public:
  // Frames per buffer asked of the audio device; the wait for a string to sound ends two buffers
  // before its end, so the next string is queued before the device needs it.
  static constexpr int kAudioBufferFrames = SdlAudio::kBufferFrames;

  // Opens the window and the audio device; throws NoDisplay when there is no window to be had.
  SdlHost();

  // The capture device to hear from ("" the default) and whether it is heard while the program
  // sounds (headphones); before the program first listens.
  using SdlDevices::chooseInput;
  // Frames of sound the audio device has taken so far, or, without a device, the frames the clock
  // has passed since the sound went clock-timed.
  using SdlDevices::framesPlayed;
  using SdlDevices::hasSound;
  // The Host's, not the devices' of the same name.
  using HostCore::soundSeconds;
};

}  // namespace fw
