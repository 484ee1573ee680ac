#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/pitch_tracker.h"

namespace fw {

struct Program;

// Play that listens: the marks of the next note appear and the program waits until the guitar
// plays it, right in pitch class and octave, then shows it as hit and goes on; a wrong note is shown
// where it was played, in red, and the program keeps waiting. In the timed variant each note is also
// graded early or late against the beat at the set speed, counted from the first note played.

// One note a listened run asks for, and when it is due after the first, in seconds at the set speed.
struct ListenNote {
  int note = 0;
  double dueSeconds = 0;
};

// A note the guitar held long enough to count: its number and when it began (its onset).
struct HeldNote {
  int note = 0;
  double startSeconds = 0;
};

// Turns readings into held notes: a note counts once its pitch has stayed within kMostCentsOff of
// it for kLeastHeldSeconds, once a pluck (a new onset plucks it again). A gap without a pitch shorter
// than kLongestGapSeconds does not break the hold.
class HeldNotes {
 public:
  static constexpr double kMostCentsOff = 40;
  static constexpr double kLeastHeldSeconds = 0.06;
  static constexpr double kLongestGapSeconds = 0.03;
  // An onset this soon before a hold began is where the note began.
  static constexpr double kOnsetLeadSeconds = 0.06;

  std::optional<HeldNote> add(const PitchReading& reading);

 private:
  std::optional<int> candidate_;
  double since_ = 0;
  double lastVoiced_ = -1e9;
  double lastOnset_ = -1e9;
  bool reported_ = false;
};

// What a listened run comes to.
struct ListenReport {
  int notes = 0;       // hit
  int wrongNotes = 0;  // wrong notes held
  double seconds = 0;  // from the start to the last note hit (or to the end)
  bool timed = false;
  std::vector<double> offsetsMs;  // timed: each note after the first, + late, - early
};
// The report's lines, as the report screen shows them.
std::vector<std::string> reportLines(const ListenReport& report);
// "late 35 ms", "early 12 ms", "on the beat" (within half a millisecond).
std::string timingText(double offsetMs);

// The notes of one pass of the scale of the current settings, a quarter each.
std::vector<ListenNote> scaleListenNotes(Program& program);
// The notes of the current song, each due after the lengths of the notes and rests before it.
std::vector<ListenNote> songListenNotes(Program& program);

// Runs a listened run of the notes on the practice screen until the last is hit or "e" (or
// Escape) ends it; "t" switches between waiting and timed, "r" starts again. Then shows the report
// until a key. Leaves the screen cleared and the clock held.
void listenPlay(Program& program, const std::vector<ListenNote>& notes);
// The two the menus start.
void listenScale(Program& program);
void listenSong(Program& program);

}  // namespace fw
