#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "music/chord_table.h"
#include "platform/practice_log.h"

namespace fw {

struct Program;

// The chord-change drill: a row of chords played through once at the set speed, one chord a bar of
// four beats, after the count-in and with the beat as timed listening keeps it (music/listen_beat.h):
// the tick on every beat only through headphones. Each strum is a change to the next chord of the
// row: graded early or late against its bar's first beat, and right or wrong by the chord check.

// What a drill comes to.
struct DrillReport {
  int changes = 0;  // strums heard, one a chord
  int right = 0;
  int wrong = 0;
  double seconds = 0;  // from the start to the last strum (or to the end)
  // Each change's timing, + late, - early; the first too where the beat is heard.
  std::vector<double> offsetsMs;
  // Between the first change and the last, on the sound clock: what "changes a minute" counts by.
  double changingSeconds = 0;
};

// The report's lines, as its screen shows them: changes, right, wrong, the mean and worst timing
// (when some change was graded), and changes a minute.
std::vector<std::string> drillReportLines(const DrillReport& report);

// The practice log's record of a drill of `chords` (activity "chord drill", the chords' names as
// what was practised).
PracticeRecord drillRecord(const DrillReport& report, std::span<const Chord> chords, int speed);

// Runs the drill of the row on the chord screen until the last chord is strummed or "e" (or
// Escape) ends it, logs it, and shows the report until a key.
void chordDrill(Program& program, std::span<const Chord> chords, std::string_view title);

}  // namespace fw
