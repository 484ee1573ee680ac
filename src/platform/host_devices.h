#pragma once

#include <bitset>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "platform/host.h"
#include "platform/key_buffer.h"
#include "platform/music_macro.h"
#include "platform/screen.h"

namespace fw {

// The devices a host that shows the screen and sounds its notes adapts (the window, the page), as
// narrow as HostCore needs them: everything a host decides is HostCore's; these only carry it out
// and say what they see. Seconds are monotonic seconds since the host started, frames are frames
// of the one sample timeline at the sound's rate.

// The clock the waits go by.
class HostClock {
 public:
  virtual ~HostClock() = default;
  virtual double nowSeconds() = 0;
};

// The keyboard and whatever else comes in from outside while the program waits (the window's
// close, a wake-up from the sound device).
class KeysIn {
 public:
  virtual ~KeysIn() = default;
  // Takes what has come in without waiting, each key typed into `keys`; may throw ProgramEnd.
  virtual void takeKeys(KeyBuffer& keys) = 0;
  // Blocks until something comes in, the sound device wakes the wait or timeoutMs (whole
  // milliseconds; -1, no limit) have passed. What the wait takes on its way goes into `keys`.
  virtual void waitForInput(KeyBuffer& keys, double timeoutMs) = 0;
};

// Rows of the screen a picture may change on the display.
using ScreenRows = std::bitset<kScreenHeight>;

// The display the screen is shown on.
class FramesOut {
 public:
  virtual ~FramesOut() = default;

  // One picture to show.
  struct Picture {
    const Screen::Pixels& pixels;
    ScreenRows rows;               // the rows that may differ from what the display shows
    std::int64_t onsetFrame = -1;  // a held picture's: the first frame of its sound; -1 otherwise
    double atSeconds = -1;         // handed over ahead, for then; -1 shows it now
  };

  // The least time between two showings of live changes.
  virtual double showIntervalSeconds() = 0;
  // The display holds no whole picture of ours: nothing shown yet since invalidate(), or what it
  // showed was lost (a window uncovered).
  virtual bool needsWholePicture() = 0;
  // The next picture is to be shown whole.
  virtual void invalidate() = 0;
  // Shows the picture (or hands it over for its moment); returns the clock's seconds once it has
  // gone out, which the next live change's interval counts from.
  virtual double show(const Picture& picture) = 0;
  // Shows again what is shown, where the display lost it.
  virtual void reshow() {}

  // Pictures handed over ahead, where the display can show one at a moment of its own clock
  // (Picture::atSeconds) without the program waiting for it.
  virtual bool showsAhead() { return false; }
  // Shows at once whatever is still held back for its moment.
  virtual void showAheadNow() {}
  // Sends what has been handed over ahead to the display, before a long wait.
  virtual void flush() {}
};

// The sound device and the one sample timeline the notes go on.
class SoundOut {
 public:
  // No frame: wakeAt() asks for no wake-up.
  static constexpr std::int64_t kNoFrame = std::numeric_limits<std::int64_t>::max();

  virtual ~SoundOut() = default;
  virtual int sampleRateHz() = 0;
  // Places the tones after what is queued; returns the frame the first one starts on.
  virtual std::int64_t schedule(std::span<const Tone> tones) = 0;
  // Places the tones from startFrame, or the first free frame after it.
  virtual void scheduleAt(std::span<const Tone> tones, std::int64_t startFrame) = 0;
  // The end of what is queued.
  virtual std::int64_t endFrame() = 0;
  // Frames the device has taken so far (the master clock of the timeline), or, without a
  // device, the frames the clock has counted.
  virtual std::int64_t framesPlayed() = 0;
  // The frame reaching the listener at that moment.
  virtual double audibleFrame(double nowSeconds) = 0;
  // The sound clock (Host::soundSeconds). A device that has taken nothing for longer than
  // stallSeconds is let go here as at stalled(), the clock counting on from where it stood. (Here
  // rather than by a call of the core's: the page's Asyncify takes any call the core makes to a
  // device's void() for one that may wait, and the sound clock is read between the waits.)
  virtual double soundSeconds(double nowSeconds, double stallSeconds) = 0;
  // A string sounded by play() returns this many frames before its end, so the next one joins on.
  virtual std::int64_t returnLeadFrames() = 0;
  // What the device has taken goes on sounding for this many frames more.
  virtual std::int64_t tailFrames() = 0;

  // The device takes sound at its own pace; otherwise (none, or closed while idle) the clock
  // counts the frames, and a wait for a frame is a wait for the clock.
  virtual bool running() { return true; }
  // How much longer than usual the device may take to ask for more just now.
  virtual double startAllowanceSeconds() { return 0; }
  // Asks for the wait to be woken once the device has taken `frame` (kNoFrame: no more); false
  // where the device wakes no wait, so that the wait wakes by the clock.
  virtual bool wakeAt(std::int64_t /*frame*/) { return false; }
  // The device took nothing for a whole round of a wait: let it go if it is to be, the notes then
  // timed by the clock; a device that still runs afterwards is no longer waited for.
  virtual void stalled() {}
  // Kept up at every look around the waits (the page renders ahead, the window closes an idle
  // device), and woken for by serviceBySeconds at the latest.
  virtual void service() {}
  virtual double serviceBySeconds(double /*nowSeconds*/) { return kNoDeadline; }
  // While the program places its sound further ahead than usual (pictures handed over ahead),
  // the device may hold that much more sound: holds more or not, and returns how much more it
  // holds while it does, 0 where it holds no more.
  virtual double holdMore(bool /*more*/) { return 0; }
};

// The microphone or line input, mono at kInputRateHz.
class SamplesIn {
 public:
  virtual ~SamplesIn() = default;
  // True while the user is still being asked for the device; the first call asks.
  virtual bool asking() { return false; }
  // Appends what has come in since the last call (at most kHeardSecondsKept of it); false when
  // there is no device. The first call starts the capture.
  virtual bool take(std::vector<float>& samples) = 0;
  // What has come in since the last take() is not to be heard: it is dropped, or heard as silence.
  virtual void drop() = 0;
  // The user listens through headphones and asks to be heard while the program sounds.
  virtual bool hearWhileSounding() = 0;
};

}  // namespace fw
