#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/music_macro.h"
#include "platform/sound_timeline.h"
#include "platform/square_synth.h"

namespace fw {

// The page's sound: the one sample timeline, rendered by our own synthesiser block after block and
// handed to Web Audio as buffers placed at their exact times on the AudioContext's clock. Browsers
// open sound only on a key or click; until then (and if it cannot be had) the frames are counted
// by the monotonic clock, so notes keep their timing in silence.
//
// Everything runs on the page's one thread: the host tops the rendering up from every wait, so the
// buffers in Web Audio always reach a little ahead of what is heard. Each wake-up of the page costs
// the browser more than the rendering itself (the program's wait, a timer, a buffer's node and its
// end), so a top-up renders as far as kHoldFrames ahead and the next comes once less than
// kLeadFrames is left: a few wake-ups a note rather than fifty a second.
class WebAudio {
 public:
  // Frames rendered ahead of the frame being heard, at least; the host wakes in time to keep this.
  static constexpr std::int64_t kLeadFrames = 4096;
  // And at most, once topped up, of what is queued (past its end, no more than kLeadFrames).
  static constexpr std::int64_t kHoldFrames = 12288;
  // A sound that starts from silence is placed this far ahead of what is heard, so that its first
  // buffer reaches Web Audio before its time.
  static constexpr std::int64_t kStartFrames = 1024;
  // While more than this is left to be heard of what is queued, the rendering stops at its end, so
  // that a string queued meanwhile joins on without a gap; after that the last note's release is
  // rendered. The AudioContext's clock moves in steps of about 512 frames.
  static constexpr std::int64_t kJoinFrames = 2048;
  // The longest buffer handed over at once.
  static constexpr std::int64_t kBlockFrames = 4096;

  WebAudio();

  // Opens the AudioContext; called from a key or click, as browsers ask. Once is enough.
  void start();
  bool hasSound() const;

  // Places the tones after what is queued; returns the frame the first starts on.
  std::int64_t schedule(std::span<const Tone> tones);
  // Places the tones from startFrame, or the first free frame after it.
  void scheduleAt(std::span<const Tone> tones, std::int64_t startFrame);
  std::int64_t endFrame() const { return timeline_.endFrame(); }

  // Frames heard so far: the AudioContext's clock, or without it the monotonic clock's count.
  std::int64_t framesPlayed();
  // Renders and hands over what lies up to the lead ahead of the frame heard.
  void topUp();
  // True while something still has to be rendered or heard: the host must wake to top up.
  bool busy();
  // Seconds from now until the next top-up is due: when less than kLeadFrames is left of what was
  // rendered, or, where the rendering waits at the end of what is queued for a string to join on,
  // when the last note's release must be rendered. Infinite while nothing is busy.
  double secondsToTopUp();

  int sampleRateHz() const { return timeline_.sampleRateHz(); }
  double framesToSeconds(std::int64_t frames) const { return timeline_.framesToSeconds(frames); }

 private:
  // The first frame a new sound may take: never one already handed over.
  std::int64_t firstFreeFrame();

  SoundTimeline timeline_;
  SquareSynth synth_;
  std::int64_t renderedFrame_ = 0;  // the next frame to render
  std::int64_t lastPlayed_ = 0;     // never steps back
  double lastPlayedMs_ = 0;         // when it was reached, on the page's clock
  std::vector<float> block_;
};

}  // namespace fw
