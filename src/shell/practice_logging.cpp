/*
 * Fills the gaps in a practice record from the program's present settings and appends it to the
 * log, with helpers that spell notes and condense timing offsets for the record beforehand.
 */
#include "shell/practice_logging.h"

#include <cmath>
#include <string>

#include "platform/pitch.h"
#include "shell/instruments.h"
#include "shell/program.h"
#include "shell/timing_summary.h"

namespace fw {

void logPractice(Program& program, PracticeRecord record) {
  if (record.when.empty()) record.when = program.host.dateAndTime();
  const Instrument& instrument = instrumentOf(program);
  if (record.instrument.empty()) {
    record.instrument = std::to_string(instrument.stringCount) + "-string guitar";
    if (instrument.leftHanded) record.instrument += ", left-handed";
  }
  if (record.tuning.empty()) {
    record.tuning = program.settings.tuning;
    // The own tuning's name says nothing of its notes, so they are written after it.
    if (record.tuning == kOwnTuningName) record.tuning += " " + program.settings.ownTuning;
  }
  // A pass speed of 0 means no trainer pass is being played, so the set speed is logged.
  if (record.speed == 0) record.speed = program.passSpeed != 0 ? program.passSpeed : program.settings.speed;
  appendPracticeLog(program.fileFolder, record);
}

std::string logNoteName(int note, bool withOctave) {
  return withOctave ? pitch::nameWithOctave(note) : std::string(pitch::name(note));
}

void logTiming(PracticeRecord& record, std::span<const double> offsetsMs) {
  // Summarising no offsets gives zeros, which would be logged as perfect timing.
  if (offsetsMs.empty()) return;
  const TimingSummary timing = summariseTiming(offsetsMs);
  record.timed = true;
  record.timingMeanMs = timing.meanMs;
  record.timingWorstMs = timing.worstMs;
}

}  // namespace fw
