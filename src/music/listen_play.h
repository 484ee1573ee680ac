#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/pitch.h"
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

// Turns readings into held notes: a note counts once its pitch has been read within kMostCentsOff
// of it for kLeastHeldSeconds, one note a pluck (a new pluck lets it count again). Readings
// without a pitch do not break the hold (each counts for at most kLongestGapSeconds of it); a
// reading of another note does.
//
// A note begins at its pluck. While the string before it still rings, the pitch of the new one may
// only come clear when the old one is damped, a good part of a second later; so a note is dated
// from the last pluck before its hold, when that is at most kRingLeadSeconds before it.
class HeldNotes {
 public:
  static constexpr double kMostCentsOff = 40;
  static constexpr double kLeastHeldSeconds = 0.06;
  static constexpr double kLongestGapSeconds = 0.03;
  static constexpr double kRingLeadSeconds = 0.5;
  // A pluck gives one note; what two strings sounding together read as for a moment is none. A note
  // held this long after it, though, is a note played without a pluck that was found.
  static constexpr double kOtherHeldSeconds = 0.15;
  static constexpr double kOtherLateSeconds = 0.1;
  static constexpr double kUnpluckedHeldSeconds = 0.3;

  // A pluck at `seconds`; a reading whose `onset` is set is a pluck at its time too.
  void pluck(double seconds);
  std::optional<HeldNote> add(const PitchReading& reading);
  // The note last counted was not the one asked for: the same pluck may still give it (a string
  // that comes into tune as it settles, a finger that finds its fret).
  void reopen() { open_ = true; }
  // The note asked for: another counts only once held kOtherHeldSeconds, and not at all when it
  // first comes more than kOtherLateSeconds after the pluck (within kRingLeadSeconds): two strings
  // sounding together read for a while as a note that neither plays.
  void expect(int note) { expected_ = note; }
  // The A4 the notes are told apart from, the standard's until set (the reference setting).
  void tuneTo(double a4Hz) { a4Hz_ = a4Hz; }

 private:
  std::optional<int> candidate_;
  double since_ = 0;  // the candidate's first reading
  double held_ = 0;   // how long it has been read since, gaps of no pitch left out
  double lastReading_ = -1e9;
  double lastOnset_ = -1e9;
  bool reported_ = false;
  bool open_ = true;             // the last pluck may still give a note
  std::optional<int> previous_;  // the note last counted
  std::optional<int> expected_;
  double a4Hz_ = pitch::kStandardA4Hz;
};

// What a listened run comes to.
struct ListenReport {
  int notes = 0;       // hit
  int wrongNotes = 0;  // wrong notes held
  double seconds = 0;  // from the start to the last note hit (or to the end)
  bool timed = false;
  // Timed: each note after the first, + late, - early; the first too where the beat is heard
  // (ListenBeat).
  std::vector<double> offsetsMs;
  // Each wrong note held: the note asked for, the note played.
  std::vector<std::pair<int, int>> wrongPlayed;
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
// `activity` names the run in the practice log ("listen scale", "listen song").
void listenPlay(Program& program, const std::vector<ListenNote>& notes,
                std::string_view activity = "listen scale");
// The two the menus start.
void listenScale(Program& program);
void listenSong(Program& program);

}  // namespace fw
