#pragma once

#include <array>
#include <complex>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/host.h"
#include "platform/onset_detector.h"

namespace fw {

// The chord a player is asked for, as the notes its voicing sounds: one a string, lowest string
// first, each a MIDI key (E2 = 40; pitch::midiKey gives it from a note number), nothing for a
// muted string.
struct ChordTarget {
  std::vector<std::optional<int>> stringNotes;

  // Bit p set for pitch class p (0 = C .. 11 = B) that some string sounds.
  std::uint16_t pitchClasses() const;
};

// A chord as the check names what it heard: its root and its notes as semitones above the root,
// from 0, rising ({0, 4, 7} a major triad, {0, 3, 7, 10} a minor seventh), so that the caller can
// name it in its own words.
struct HeardChord {
  int rootPitchClass = 0;  // 0 = C .. 11 = B
  std::vector<int> intervals;
};

// The chord types the check names what it heard by, as intervals above the root.
std::span<const std::vector<int>> heardChordTypes();

// What the check says of one strum.
struct ChordVerdict {
  bool right = false;
  double strumSeconds = 0;    // when the strum began, in seconds from the first sample fed
  double verdictSeconds = 0;  // when the verdict was given: the end of the samples that completed it
  // The chord of the types above nearest to what was heard, and the pitch classes heard (bit p).
  HeardChord heard;
  std::uint16_t heardPitchClasses = 0;
  // Where the check can tell: the string (0 = the lowest, as in the target) that sounded a note
  // outside the chord, and the note it sounded (a MIDI key). On a right strum, a string that may
  // have been a fret off is only a hint, in the same fields.
  std::optional<int> offString;
  std::optional<int> offNote;
  // The string's note was a fret from its target's: -1 a fret low, +1 a fret high, 0 otherwise.
  int fretsOff = 0;
};

// The chord check: samples in (mono at kInputRateHz), verdicts out, knowing the target chord.
// Pure code, no clock of its own: time is counted in samples fed.
//
// A strum is an onset of the onset detector (with its floor over each bin's noise, so that strums
// in a noisy room are found); every onset in the time a strum takes belongs to it. Over a window from
// just after the onset (so that the strings plucked last count nearly as much as the first), the
// power spectrum less that of as long a window ending at the onset (what still rings of the chord
// before, and the room's noise) is mapped to a logarithmic scale a third of a semitone a bin.
// Non-negative least squares over a template of every note of the guitar's range (a harmonic
// series, each note held to what its fundamental and octave allow) says which notes sounded and how
// strongly. The target decides the rest: notes far below or above its voicing are none of it, and a
// note at a partial of a stronger one, or a semitone from a much stronger note of the chord, is
// taken for that. The strengths summed by pitch class are the chroma heard: the strum is right when
// every pitch class of the target has some share of a string's mean strength and none outside it
// half of it. The chord heard is the chord template nearest the chroma; a note outside the chord is
// put on the string whose target note lies nearest it.
class ChordCheck {
 public:
  struct Setup {
    int sampleRateHz = kInputRateHz;
    double windowSeconds = 0.2;  // the spectrum's window from the strum on
    double startSeconds = 0.02;  // the window begins this long after the onset found
    double strumSeconds = 0.2;   // onsets this close after a strum's first are the same strum
    double leastInShare = 0.15;  // each target pitch class at least this of a string's mean
    double mostOutShare = 0.5;   // no other pitch class more than this of a string's mean
    double leastRiseDb = 2;      // the window at least this over the one before, or no strum
    // The onset detector's floor over each bin's noise, and the flux over it that makes an onset.
    double noiseFloorOverDb = 6;
    double onsetLeastFluxDb = 0.85;
  };

  enum class State { waiting, right, wrong };

  ChordCheck() : ChordCheck(Setup{}) {}
  explicit ChordCheck(Setup setup);

  // The chord listened for from now on; a strum heard but not yet judged is judged on it.
  void setTarget(ChordTarget target);
  const ChordTarget& target() const { return target_; }

  // Appends a verdict for every strum whose window the samples complete. Any float may come in.
  void feed(std::span<const float> samples, std::vector<ChordVerdict>& verdicts);
  // Forgets everything fed (not the target); time starts again from 0. Call it where the input
  // starts again after a gap (the program's own sound, heard as silence): the room's noise coming
  // back would otherwise be a strum, while just after a reset it is where the sound fed begins.
  void reset();

  // Waiting until the first verdict, or while a strum heard is not yet judged; then the last
  // verdict's.
  State state() const;
  const std::optional<ChordVerdict>& lastVerdict() const { return last_; }

  const Setup& setup() const { return setup_; }

  // The notes the templates cover, as MIDI keys: from below a seven-string's low B to the high E
  // string's seventeenth fret.
  static constexpr int kLowestNote = 34;
  static constexpr int kHighestNote = 81;

 private:
  static OnsetDetector::Setup onsetSetup(const Setup& setup);
  // Judges the oldest strum waiting.
  void judge(std::vector<ChordVerdict>& verdicts);
  // The first frame of the window after a strum's onset.
  std::int64_t windowStart(std::int64_t onsetFrame) const;
  // The magnitude spectrum of `frames` samples starting at absolute frame `from`, into `out`.
  void magnitudes(std::int64_t from, std::vector<float>& out);
  void transform();
  // The strength of every note, from kLowestNote up, that the magnitude spectrum holds.
  std::vector<double> notesIn(const std::vector<float>& magnitudes) const;
  // The verdict from the strength of each note the strum added.
  ChordVerdict verdictOf(const std::vector<double>& notes, double strumSeconds) const;

  Setup setup_;
  ChordTarget target_;
  OnsetDetector onsets_;
  std::vector<double> onsetTimes_;
  std::vector<float> history_;  // the newest samples, a ring of historyFrames_
  std::size_t historyFrames_ = 0;
  std::int64_t framesFed_ = 0;
  std::vector<std::int64_t> pending_;  // the onsets of the strums to judge, in frames, oldest first
  std::int64_t lastStrumFrame_ = -1000000000;
  std::optional<ChordVerdict> last_;

  // The transform: fftSize_ points, the window zero-padded.
  std::size_t windowFrames_ = 0;
  std::size_t fftSize_ = 0;
  std::vector<float> taper_;
  std::vector<std::complex<float>> turns_;
  std::vector<std::uint32_t> bitReversed_;
  std::vector<std::complex<float>> data_;
  std::vector<float> before_, after_;
  // The log-frequency map: each log bin's centre as a fractional FFT bin, and its edges.
  struct LogBin {
    double centre = 0;
    std::size_t low = 0, high = 0;  // FFT bins within it, low..high-1; empty where the bins are coarser
  };
  std::vector<LogBin> logBins_;
  // The note templates over the log bins, one row a note, and their Gram matrix.
  std::vector<std::vector<float>> templates_;
  std::vector<std::vector<double>> gram_;
  std::vector<std::size_t> fundamentalBins_;  // the log bin of each note's first partial
};

}  // namespace fw
