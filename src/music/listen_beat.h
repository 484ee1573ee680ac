#pragma once

#include <string>

namespace fw {

struct Program;

// The beat of a timed listened run, on the sound clock. Unless muted, the run starts with the
// count-in of the practice tools (its bar of ticks, as before continuous play), and where the host
// hears while the program sounds (headphones) the metronome's tick sounds every beat after it for
// as long as the run goes on. Elsewhere the ticks would silence what the microphone hears at the
// very moments the notes are due, so the run keeps quiet after the count-in. With a beat heard,
// every note is graded against it, the first too: it is due on the beat nearest it after the
// count-in. With none (muted, or neither count-in nor headphones) there is no beat to grade the
// first note by, and the others are graded against the first.
class ListenBeat {
 public:
  // The beat is placed this far ahead of its moment, as the metronome places its ticks.
  static constexpr double kLeadSeconds = 0.1;

  // Places the count-in, when there is a beat; nothing when `timed` is false.
  ListenBeat(Program& program, bool timed);

  bool heard() const { return heard_; }
  // Places the ticks that fall due within kLeadSeconds; called at every step of the run.
  void tick();
  // How far a note that began at `startSoundSeconds` of the sound clock lies from its beat, in
  // milliseconds (+ late): it is due `dueSeconds` after the first note, whose own beat is the one
  // nearest to it (the first call), not before the count-in's end. Only where heard().
  double offsetMs(double startSoundSeconds, double dueSeconds);

  // The metronome's tick for a beat at `speed`, a sixteenth of it.
  static std::string tickMacro(int speed, const std::string& tickNote);

 private:
  double beatTime(long long beat) const { return startSeconds_ + static_cast<double>(beat) * beatSeconds_; }

  Program& program_;
  bool heard_ = false;
  bool ticking_ = false;
  int speed_ = 0;
  double beatSeconds_ = 0;
  double startSeconds_ = 0;  // the sound clock's time of the first beat of the count-in (or the first tick)
  long long countInBeats_ = 0;
  long long nextTick_ = 0;
  bool anchored_ = false;
  double firstDueSeconds_ = 0;
};

}  // namespace fw
