#pragma once

#include <span>

#include "platform/practice_log.h"

namespace fw {

struct Program;

// Keeps a record of a run that has ended in the program's practice log (platform/practice_log.h),
// in its folder. The mode fills in what was practised and what came of it; this adds what every
// record has and the mode may leave out: the date and time from the host's clock, the instrument
// and tuning, and the speed (the set speed, or the speed trainer's pass speed) when it gives none.
// A log that cannot be written is left at that: practice goes on as if it had been, nothing said.
void logPractice(Program& program, PracticeRecord record);

// The note names a record spells mistakes with, by note number: "F#3" with its octave, for the
// modes where the octave counts, or only "F#" where the name answers.
std::string logNoteName(int note, bool withOctave);

// A timed run's timing in its record: the mean of its offsets (late positive) and the one furthest
// from the beat, with its sign; a run with no offsets keeps the record untimed.
void logTiming(PracticeRecord& record, std::span<const double> offsetsMs);

}  // namespace fw
