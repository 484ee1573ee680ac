#pragma once

#include <cstddef>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/key_buffer.h"
#include "platform/music_macro.h"
#include "platform/time_of_day.h"

namespace fw {

class Screen;

constexpr double kNoDeadline = std::numeric_limits<double>::infinity();

// The input signal's rate: mono samples a second, whatever the capture device's own rate is.
constexpr int kInputRateHz = 44100;
// Heard samples kept for the program between two calls to Host::hear, at most; older ones are
// dropped, so a program that stopped listening for a while starts again from the present.
constexpr double kHeardSecondsKept = 2.0;

// Everything that differs between the window program and a headless run. The program reaches the
// keyboard, the clocks, the speaker and the display only through this.
//
// Any call may throw ProgramEnd (the window was closed, the script ran out).
class Host {
 public:
  virtual ~Host() = default;

  // The screen the host shows (window) or reads (headless); set once by the program at start.
  virtual void attachScreen(const Screen& screen) = 0;

  // One key or "" without waiting. Ordinary keys are one character (Enter 13, Escape 27,
  // Backspace 8, Tab 9, printable characters as typed); extended keys are two, code 0 and the PC
  // scan code (arrows 72/80/75/77, F1..F10 59..68, Home 71, End 79, PgUp 73, PgDn 81, Ins 82, Del 83).
  virtual std::string pollKey() = 0;
  // Blocks until a key is waiting or the monotonic clock reaches the deadline; takes no key.
  virtual void waitForKey(double deadlineSeconds) = 0;

  // Monotonic seconds since the host started.
  virtual double monotonicSeconds() = 0;
  // Blocks until the monotonic clock reaches the deadline.
  virtual void sleepUntil(double deadlineSeconds) = 0;
  // The time of day, "HH:MM:SS" on the 24-hour clock.
  virtual std::string timeOfDay() = 0;
  // The local date and time, "YYYY-MM-DD HH:MM:SS", for the records the program keeps of practice:
  // the system's clock, unless the host keeps a clock of its own (the headless host's).
  virtual std::string dateAndTime() { return localDateAndTime(); }

  // Sounds the pieces of one music-macro string (already parsed) on the one sample timeline and
  // returns when they have sounded, or a short lead before, so the next string joins without a gap.
  virtual void play(std::string_view macro, std::span<const Tone> tones) = 0;
  // A short beep, kBeepTone (platform/beep.h); returns when it has sounded.
  virtual void beep() = 0;

  // Sound placed ahead, for a beat that must keep time while the program draws (the metronome).
  //
  // The sound clock: seconds of the sample timeline that the sound device has taken so far, since
  // the host started. It runs at the device's own pace, which drifts from monotonicSeconds() by the
  // device's clock error (a second or more in ten minutes is not rare), so whatever must keep step
  // with sound placed by playAt is paced by this clock. Without a device it is the monotonic clock.
  virtual double soundSeconds() = 0;
  // Places the pieces of one music-macro string (already parsed) on the sample timeline from the
  // frame nearest to startSeconds of the sound clock, and returns at once. Sounds never overlap on
  // the one timeline: a start before the end of what is already queued, or one that has passed,
  // moves to the first free frame. Place sound far enough ahead (a tenth of a second) for the device
  // to take it in time; a later play() joins on after it.
  virtual void playAt(std::string_view macro, std::span<const Tone> tones, double startSeconds) = 0;
  // The same for sound the input is to hear, where the program listens for its own sound coming
  // back (the clicks that measure the round trip): hear() does not silence it (OwnSoundWatch). A
  // host that cannot tell it from the rest of its sound silences it as usual.
  virtual void playHeardAt(std::string_view macro, std::span<const Tone> tones, double startSeconds) {
    playAt(macro, tones, startSeconds);
  }

  // Pictures handed over ahead, for an animation that keeps step with sound placed ahead (the
  // metronome's swing): true where the host can show a picture at a moment of the sound clock
  // without the program waiting for that moment, so that it sleeps through several of them at a
  // time. Elsewhere the program waits for each moment and then draws.
  virtual bool showsPicturesAhead() { return false; }
  // Only where showsPicturesAhead(): what is drawn from this call to the next is shown when the
  // sound clock reaches soundSeconds. Returns at once while the host holds only a little ahead;
  // otherwise it waits until it needs more, a key is waiting, or the monotonic clock reaches
  // wakeBySeconds. Any other wait of the host's ends the pictures handed over ahead: those not yet
  // shown are shown at once, and what is drawn from then on shows as usual.
  virtual void showAhead(double /*soundSeconds*/, double /*wakeBySeconds*/) {}
  // Only where showsPicturesAhead(): how much further ahead than usual sound placed by the sound
  // clock must be while pictures are handed over ahead, as the host then holds that much more
  // sound in hand (its device wakes less often for it).
  virtual double soundHeldAheadSeconds() { return 0; }

  // Hearing: the input signal from the microphone or line input, mono at kInputRateHz, in -1..1.
  // Appends to `samples` what has been heard since the last call (at most kHeardSecondsKept of it)
  // and returns true, or returns false when there is no capture device. The first call starts the
  // capture. While the program's own sound plays, silence is heard in its place, since nothing
  // tells the guitar from the reference tone; unless the user listens through headphones and has
  // asked to be heard meanwhile, or the sound is one placed for the input to hear (playHeardAt).
  // Every host silences by one rule (platform/own_sound_watch.h): all that a call hands over, when
  // the program's sound reached into the time it was heard.
  virtual bool hear(std::vector<float>& samples) = 0;
  // Whether hear() hears the input while the program's own sound plays too (the user listens
  // through headphones and has asked for it), so that a beat can tick while the program listens.
  virtual bool hearsWhileSounding() { return false; }
};

}  // namespace fw
