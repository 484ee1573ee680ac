#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace fw {

// The practice log: every run a practice mode finishes, one line of a CSV file in the program's
// folder, so that a spreadsheet opens it and the progress screen reads it back.
//
// The file only ever grows by one whole line at a time, written with one write() to a file opened
// O_APPEND. The kernel has the line once write() returns, so a kill at any later moment cannot take
// it back; a kill inside write() leaves at most that line cut short, which has no line end. Reading
// skips every line without its end or not of our form, and the next append starts with a line end
// when the file does not end with one, so a cut line never swallows the line after it.
//
// Appends are not synced to disk one by one: that would cost a disk's flush (milliseconds) every
// run, to save records only from a power cut in the half minute before the kernel writes them
// back. The rewrite that summarises is synced before it takes the old file's place.
//
// The file is bounded: past kLogLimitBytes, all but the newest records are summed into one line a
// day (kind "day") for each exercise, and past that again, days into months; nothing is dropped.
// The summary is written to a new file renamed over the old one, under the folder's write lock,
// which every append holds too, so no append lands in a file being replaced.

inline constexpr std::string_view kPracticeLogName = "fretw-log.csv";
inline constexpr std::string_view kPracticeLogHeader =
    "when,kind,activity,what,instrument,tuning,speed,runs,notes,right,wrong,seconds,"
    "timing_mean_ms,timing_worst_ms,mistakes,places";
// The size past which an append summarises; what is left is at most half of it (the newest
// records at most a quarter), so the file stays well under 5 MB.
inline constexpr std::size_t kLogLimitBytes = std::size_t{4} << 20;

// One played and mistaken note: the note asked for and the one played or answered instead, by
// name ("F#", or "F#3" where the octave counts), `count` times.
struct LogMistake {
  std::string asked;
  std::string played;
  int count = 1;
  bool operator==(const LogMistake&) const = default;
};

// How often the note at a string (1, the lowest, up) and fret was answered right and wrong.
struct LogPlace {
  int string = 1;
  int fret = 0;
  int right = 0;
  int wrong = 0;
  bool operator==(const LogPlace&) const = default;
};

// One line of the log: a run (kind "run"), or the runs of one day or month summed ("day",
// "month"; `when` is then "YYYY-MM-DD" or "YYYY-MM").
struct PracticeRecord {
  std::string when;  // "YYYY-MM-DD HH:MM:SS", the program's local time when the run ended
  std::string kind = "run";
  std::string activity;  // "listen scale", "listen song", "quiz neck", "quiz staff", "quiz play", ...
  std::string what;      // "C Ionian", "song 3 Greensleeves", a chord progression
  std::string instrument;
  std::string tuning;
  int speed = 0;
  int runs = 1;
  int notes = 0;  // notes asked for (reached), questions asked
  int right = 0;
  int wrong = 0;
  double seconds = 0;  // time taken
  // Timed runs only: the mean and the worst of how far the notes were from the beat, + late,
  // - early; the worst is the one furthest from it, with its sign. Empty fields when not timed.
  bool timed = false;
  double timingMeanMs = 0;
  double timingWorstMs = 0;
  std::vector<LogMistake> mistakes;
  std::vector<LogPlace> places;
  bool operator==(const PracticeRecord&) const = default;
};

// The record's line, without its line end; fields with a comma, a quote or a line end quoted.
std::string practiceLogLine(const PracticeRecord& record);
// A line back into a record; false when it is not one of ours (too few or many fields, a number
// that is no number), which a reader skips.
bool parsePracticeLogLine(std::string_view line, PracticeRecord& record);

struct PracticeLogRead {
  std::vector<PracticeRecord> records;  // in the file's order
  int skippedLines = 0;                 // cut short by a kill, or not of our form
};
// The records of a log's bytes: the header line, lines without their end (the last, when a write
// was cut short) and lines that do not parse are skipped. "\r\n" ends a line as well as "\n".
PracticeLogRead readPracticeLogText(std::string_view bytes);

// The summary of a log's records that fits in `limit` bytes when it can: the newest records kept as
// they are, up to a quarter of the limit, the rest summed into day totals, one for each day and
// exercise (activity, what, instrument, tuning, speed), together with the totals already there;
// when those are still more than half the limit, into month totals. Earliest first, totals before
// the runs kept.
std::vector<PracticeRecord> summarisePracticeLog(const std::vector<PracticeRecord>& records,
                                                 std::size_t limit = kLogLimitBytes);
// A whole log file's text: the header, then one line a record.
std::string practiceLogText(const std::vector<PracticeRecord>& records);

// The records `from` adds to `into`: runs, notes, right, wrong, seconds, mistakes and places added,
// the timing mean weighted by notes, the worst kept.
void addPracticeRecord(PracticeRecord& into, const PracticeRecord& from);

struct LogAppend {
  bool written = false;
  bool summarised = false;
  std::string problem;  // what went wrong, "" when nothing did
};
// Appends the record to the log in the folder (the current directory when empty), creating it with
// its header; then summarises the log when it has grown past `limit`.
LogAppend appendPracticeLog(const std::filesystem::path& folder, const PracticeRecord& record,
                            std::size_t limit = kLogLimitBytes);
// The log in the folder read back; an absent log has no records.
PracticeLogRead readPracticeLog(const std::filesystem::path& folder);
// Removes the log from the folder (the user asked to start again); true when it is gone.
bool clearPracticeLog(const std::filesystem::path& folder);

}  // namespace fw
