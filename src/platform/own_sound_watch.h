#pragma once

#include <cstdint>

namespace fw {

// Whether the input may have heard the program's own sound since the last look at it. Nothing
// tells the guitar from the reference tone, so what came in meanwhile is heard as silence, unless
// the user listens through headphones.
//
// Our sound lies on the sample timeline up to its end; the device has taken it up to framesPlayed,
// and what it has taken goes on sounding for tailFrames more (the buffers between the device's
// position and the speaker). What the input handed over since the last look was heard while the
// device went from where it stood then to where it stands now, so it may hold our sound exactly
// when the sound's end, and the tail after it, reaches past where the device stood at the last
// look. That takes in a sound queued and over between two looks, sound still queued, and sound
// queued ahead of its moment (its start is not known here; silence is the safe side).
//
// Sound the program places for the input to hear (the clicks it listens for to measure the round
// trip) is the one exception: while it ends the timeline, only the sound placed before it counts.
// Anything placed after it counts again, and all before it with it.
class OwnSoundWatch {
 public:
  // A sound for the input to hear was placed: before it the timeline ended at endBeforeFrame, now
  // at heardEndFrame.
  void placedHeard(std::int64_t endBeforeFrame, std::int64_t heardEndFrame) {
    // Sound of ours that came between the last heard one and this one is silenced as usual.
    if (endBeforeFrame > heardEndFrame_) silencedEndFrame_ = endBeforeFrame;
    heardEndFrame_ = heardEndFrame;
  }

  // One look at the input, with the device's position, the timeline's end and the device's tail
  // now (frames of the output's rate): true when what the input handed over since the last look is
  // to be silenced.
  // The first look counts from the timeline's start; a timeline that has never held a sound ends
  // at its start.
  bool look(std::int64_t framesPlayed, std::int64_t soundEndFrame, std::int64_t tailFrames) {
    const std::int64_t silencedEnd = soundEndFrame > heardEndFrame_ ? soundEndFrame : silencedEndFrame_;
    const bool sounded = silencedEnd > 0 && silencedEnd + tailFrames > playedAtLastLook_;
    playedAtLastLook_ = framesPlayed;
    return sounded;
  }

 private:
  std::int64_t playedAtLastLook_ = 0;
  // The end of the last sound placed for the input to hear, and of the sound before it.
  std::int64_t heardEndFrame_ = 0;
  std::int64_t silencedEndFrame_ = 0;
};

}  // namespace fw
