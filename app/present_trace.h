#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace fw {

// A line for every picture the window shows, beside the sound then heard: set FRETWISE_PRESENT_TRACE
// to a file name to see how pictures and notes line up.
//
//   seconds  audible-frame  frames-taken  onset-frame  rectangles
//
// seconds since the host started; the audio frame then reaching the listener; the frames the
// device had taken; the first frame of the sound the picture was drawn for, or -1 for a picture
// drawn for no sound (a menu, a key); the rectangles sent to the display, 0 when the picture was
// the one the window already showed. A picture handed to the display ahead (the metronome's steps)
// is written when it is handed over, with the moment it is to be shown at and the audio frame the
// sound clock puts there.
class PresentTrace {
 public:
  // Writes nothing when the variable is not set.
  PresentTrace();
  ~PresentTrace();
  PresentTrace(const PresentTrace&) = delete;
  PresentTrace& operator=(const PresentTrace&) = delete;

  bool on() const { return file_ != nullptr; }
  void record(double seconds, double audibleFrame, std::int64_t framesTaken, std::int64_t onsetFrame,
              int rectangles);

 private:
  std::FILE* file_ = nullptr;
};

}  // namespace fw
