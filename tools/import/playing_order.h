#pragma once

#include <optional>
#include <string>
#include <vector>

namespace fw::import {

// The signs of a score's bar that change the order in which bars are played.
struct BarSigns {
  bool forwardRepeat = false;           // |: at the start of the bar
  bool backwardRepeat = false;          // :| at its end
  int times = 2;                        // of a backward repeat: how often the stretch is played in all
  std::vector<int> endingStart;         // a volta bracket starts here, for these passes
  bool endingStop = false;              // a volta bracket ends with this bar
  std::optional<std::string> segno;     // a segno sign (its name) at the start of the bar
  std::optional<std::string> coda;      // a coda sign (its name) at the start of the bar
  bool daCapo = false;                  // at the end of the bar: back to the start
  std::optional<std::string> dalSegno;  // at the end of the bar: back to that segno
  std::optional<std::string> toCoda;    // at the end of the bar, after a jump: on to that coda
  bool fine = false;                    // after a jump, the piece ends with this bar
};

// A stretch of the playing order that a song can repeat with a repeat mark.
struct KeptRepeat {
  int first = 0;  // positions in PlayingOrder::bars
  int last = 0;
  int times = 2;

  bool operator==(const KeptRepeat&) const = default;
};

struct PlayingOrder {
  std::vector<int> bars;  // indices into the score's bars, as they are played
  std::vector<KeptRepeat> repeats;
  std::string error;
};

// The order in which the bars are played. A plain repeat (|: ... :|, played `times` times) is kept
// once with its count, so that the song can repeat it; a repeat with volta brackets, and the jumps
// (da capo, dal segno, to coda, fine), are written out bar by bar. After a jump repeats are not
// taken and the last volta is played, as players read these signs. A backward repeat without a
// forward one goes back to the start, or to the bar after the previous repeat.
PlayingOrder playingOrder(const std::vector<BarSigns>& bars);

}  // namespace fw::import
