#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "hang_up_signal.h"
#include "platform/host.h"
#include "platform/key_buffer.h"
#include "platform/own_sound_watch.h"
#include "platform/present_policy.h"
#include "present_trace.h"
#include "sdl_audio.h"
#include "sdl_capture.h"
#include "sdl_window.h"
#include "wakeup.h"

struct SDL_Keysym;
union SDL_Event;

namespace fw {

// The window program's host on SDL2: the window (sdl_window.h), the keyboard as PC key codes
// (sdl_keys.h), the steady clock, and sound through the audio device (sdl_audio.h).
//
// Every wait blocks in the OS, on the display's connection and the audio's wake-up (on X11; elsewhere
// in SDL_WaitEventTimeout), SDL reading the display's events only when there are some, and shows the screen
// when it has changed, at most twice per display frame; what was drawn for a note is shown when the note is
// heard, not when it is queued (a lead of a few buffers ahead, to keep continuous play gapless). Closing the
// window throws ProgramEnd{windowClosed} from whatever wait the program is in. Without an audio device the
// program still runs, its notes timed by the clock on the same sample timeline, and the window's title says
// so. A hang-up signal closes the program as SIGTERM does; a window destroyed by another client throws
// DisplayLost, and a lost connection to the display ends the process with one line on stderr and status 1.
class SdlHost final : public Host {
 public:
  // Frames per buffer asked of the audio device; the wait for a string to sound ends two buffers
  // before its end, so the next string is queued before the device needs it.
  static constexpr int kAudioBufferFrames = SdlAudio::kBufferFrames;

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
  double soundSeconds() override;
  void playAt(std::string_view macro, std::span<const Tone> tones, double startSeconds) override;
  bool hear(std::vector<float>& samples) override;
  bool hearsWhileSounding() override { return hearWhileSounding_; }
  bool showsPicturesAhead() override { return window_.showsAhead(); }
  void showAhead(double soundSeconds, double wakeBySeconds) override;
  double soundHeldAheadSeconds() override;

  // The capture device to hear from ("" the default) and whether it is heard while the program
  // sounds (headphones); before the program first listens.
  void chooseInput(std::string deviceName, bool hearWhileSounding);

  // Shows the screen as it is now, whether it changed or not.
  void presentNow();
  // Keeps the window up until a key, the window's close or the time limit, whichever comes first;
  // for a last message before the program ends.
  void holdFinalScreen(double maxSeconds);
  // Frames of sound the audio device has taken so far, or, without a device, the frames the clock
  // has passed since the sound went clock-timed.
  std::int64_t framesPlayed() { return audio_.framesPlayed(); }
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

  // Waits in the OS until done() holds or the monotonic clock reaches the deadline, handling events
  // and showing the screen meanwhile.
  void waitUntil(double deadlineSeconds, const std::function<bool()>& done);
  // Blocks until the display or the audio has something, a signal comes or timeoutMs (-1: none)
  // has passed.
  void waitForEvents(int timeoutMs);
  void waitForFrame(std::int64_t frame);
  // Throws DisplayLost once the window has been destroyed under us.
  void checkWindow() const;
  void handleEvents();
  // Has SDL read the display's events when it may find some.
  void readDisplay();
  void handleEvent(const SDL_Event& event);
  void handleKeyDown(const SDL_Keysym& key, bool repeat);
  void pushKey(std::string key);

  // Presentation, as PresentPolicy decides: a picture drawn for a sound is held until that sound
  // is heard; any other change is shown at once, at most twice per display frame, once no held
  // picture is waiting before it.
  void holdPictureFor(std::int64_t onsetFrame);
  bool liveChanged() const;
  // What the policy is told at a look.
  PresentPolicy::Look presentLook();
  void presentIfDue();
  double nextPresentSeconds();
  // atSeconds: shown then (monotonic seconds), handed to the window ahead; -1 shows it now.
  void show(const Screen::Pixels& pixels, std::uint64_t change, std::int64_t onsetFrame,
            double atSeconds = -1);
  // Pictures handed over ahead (showAhead): while on, changes are shown only as the pictures of
  // their moments; any other wait ends it, and what is still held back is shown at once.
  void endAhead();
  // Waits, taking events, until a key is waiting or the monotonic clock reaches the deadline.
  void waitAhead(double deadlineSeconds);

  const std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  SdlVideo video_;
  // Sound comes up once the first picture is shown (show()): reaching a sound server would hold the
  // window back. The title says "no sound" from then on if there is none.
  Wakeup wakeup_;
  SdlAudio audio_;
  SdlWindow window_;
  // The display's connection, for the waits to block on; -1 where SDL's own wait is used.
  int displayFd_ = -1;
  std::unique_ptr<EndSignalsWake> endSignalsWake_;
  const Screen* screen_ = nullptr;
  double lastPumpSeconds_ = -1.0;  // when SDL last read the display's events
  double lastLookSeconds_ = -1.0;  // when the display was last looked at for events
  bool displayToRead_ = false;     // the last look found something for SDL to read

  PresentPolicy present_;
  bool ahead_ = false;
  double aheadAtSeconds_ = 0;  // when the picture being drawn is to be shown, on the monotonic clock

  KeyBuffer keys_;

  PresentTrace trace_;

  SdlCapture capture_;
  bool hearWhileSounding_ = false;
  OwnSoundWatch ownSound_;
};

}  // namespace fw
