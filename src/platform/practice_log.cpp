/*
 * Turns practice records into CSV lines and back, and keeps the log file made of them. An append
 * takes the folder's lock, writes one line and, once the file is past its limit, reads it whole,
 * sums the older records and puts the shorter text in its place, with the lock held throughout.
 * Reading runs the other way: bytes are cut into lines, lines into fields, and fields into numbers
 * and lists, and a line that fails at any step is counted and passed over. No state is held
 * between calls, so each one starts from the file as it finds it.
 */
#include "platform/practice_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <system_error>
#include <tuple>

#include "platform/sequential_file.h"
#include "platform/write_lock.h"

namespace fw {

namespace {

// The number of names in kPracticeLogHeader. The header, practiceLogLine and parsePracticeLogLine
// must agree on this count and on the order of the columns; a change to it makes splitCsv refuse
// every line already in a log.
constexpr std::size_t kFields = 16;
// A log is read whole; one far longer than any we write is not ours.
constexpr std::size_t kLongestLogRead = std::size_t{64} << 20;
// An append waits this long at most for another writer of the folder (a setup file being saved).
constexpr double kLockWaitSeconds = 1.0;

LockWait lockWait() {
  LockWait wait;
  wait.seconds = kLockWaitSeconds;
  return wait;
}

// One decimal is what the log keeps, so 12.34 is read back as 12.3, and a total is rounded again
// whenever a summary is written.
std::string numberText(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", value);
  return text;
}

// Quotes only where needed, doubling each quote inside: a"b becomes "a""b".
std::string csvField(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

// The fields of one line, as views into it; a quoted field is unquoted into `unquoted`, which
// keeps it (a deque: what it holds stays where it is). False when a quote is left open, stray text
// follows a closing one, or the line has another count of fields than ours.
using Fields = std::array<std::string_view, kFields>;

bool splitCsv(std::string_view line, Fields& fields, std::deque<std::string>& unquoted) {
  std::size_t count = 0;
  std::size_t at = 0;
  for (;;) {
    // Checked before a field is stored, so a line with a seventeenth field is refused instead of
    // being written past the end of the array.
    if (count == kFields) return false;
    if (at < line.size() && line[at] == '"') {
      std::string& field = unquoted.emplace_back();
      ++at;
      for (;;) {
        if (at >= line.size()) return false;
        if (line[at] == '"') {
          // Two quotes in a row inside a quoted field stand for one; a single quote ends the
          // field.
          if (at + 1 < line.size() && line[at + 1] == '"') {
            field += '"';
            at += 2;
            continue;
          }
          ++at;
          break;
        }
        field += line[at++];
      }
      if (at < line.size() && line[at] != ',') return false;
      fields[count++] = field;
    } else {
      const std::size_t end = std::min(line.find(',', at), line.size());
      fields[count++] = line.substr(at, end - at);
      at = end;
    }
    // The end is tested after a field, not after a comma, so a line that ends in a comma goes
    // round once more and gets its last, empty field. A record with no places ends that way and
    // still counts 16 fields.
    if (at >= line.size()) return count == kFields;
    ++at;  // the comma
  }
}

// Takes the text only when all of it is one number that fits an int: "", "12x", " 12" and "+5" are
// refused, while "-3" passes. The value is left untouched on failure.
bool wholeNumber(std::string_view text, int& value) {
  int number = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return false;
  value = number;
  return true;
}

bool realNumber(std::string_view text, double& value) {
  // strtod on a copy that ends (the page's C++ library has no from_chars for doubles); our numbers
  // are short, and one longer than any we write is none of ours.
  char copy[32];
  // The copy needs room for its closing zero, so 31 characters is the longest text taken.
  if (text.empty() || text.size() >= sizeof copy) return false;
  text.copy(copy, text.size());
  copy[text.size()] = '\0';
  char* end = nullptr;
  const double number = std::strtod(copy, &end);
  // strtod stops at the first character it can't use, so the end has to be where the text ends. It
  // also reads "inf" and "nan" as numbers, which the finite test turns away.
  if (end != copy + text.size() || !std::isfinite(number)) return false;
  value = number;
  return true;
}

// Written as "F#>G*3 A>B": a count of 1 is left out, and parseMistakes gets it back from
// LogMistake's default.
std::string mistakesText(const std::vector<LogMistake>& mistakes) {
  std::string text;
  for (const LogMistake& mistake : mistakes) {
    if (!text.empty()) text += ' ';
    text += mistake.asked + ">" + mistake.played;
    if (mistake.count != 1) text += "*" + std::to_string(mistake.count);
  }
  return text;
}

// Calls `each` with every word of the text (words are parted by blanks) until it says false.
template <typename Each>
bool eachWord(std::string_view text, Each each) {
  // Leading blanks are removed before each word is cut, so runs of blanks give no empty words. An
  // empty or blank text calls nothing and is a success, which is how an empty column becomes an
  // empty list.
  while (!text.empty()) {
    const std::size_t start = text.find_first_not_of(' ');
    if (start == std::string_view::npos) break;
    text.remove_prefix(start);
    const std::size_t end = std::min(text.find(' '), text.size());
    if (!each(text.substr(0, end))) return false;
    text.remove_prefix(end);
  }
  return true;
}

bool parseMistakes(std::string_view text, std::vector<LogMistake>& mistakes) {
  return eachWord(text, [&](std::string_view word) {
    LogMistake mistake;
    // The count is cut off first, so that what follows the arrow is the name alone. In "F#>G*3"
    // the star is at 4, leaving "F#>G", and the arrow at 2 parts "F#" from "G".
    const std::size_t star = word.find('*');
    if (star != std::string_view::npos) {
      if (!wholeNumber(word.substr(star + 1), mistake.count) || mistake.count < 1) return false;
      word = word.substr(0, star);
    }
    const std::size_t arrow = word.find('>');
    // The note asked for must be there; the one played may be empty, as in "E>".
    if (arrow == std::string_view::npos || arrow == 0) return false;
    mistake.asked = std::string(word.substr(0, arrow));
    mistake.played = std::string(word.substr(arrow + 1));
    mistakes.push_back(std::move(mistake));
    return true;
  });
}

std::string placesText(const std::vector<LogPlace>& places) {
  std::string text;
  for (const LogPlace& place : places) {
    if (!text.empty()) text += ' ';
    text += std::to_string(place.string) + "." + std::to_string(place.fret) + ":" +
            std::to_string(place.right) + "/" + std::to_string(place.wrong);
  }
  return text;
}

// "string.fret:right/wrong".
bool parsePlace(std::string_view word, LogPlace& place) {
  const std::size_t dot = word.find('.');
  const std::size_t colon = word.find(':');
  const std::size_t slash = word.find('/');
  // The order matters as much as the presence: the lengths below are differences of these
  // positions and would wrap round if the marks were out of order. In "1.12:5/2" the dot is at 1
  // and the colon at 4, so the fret is the 2 characters "12". A mark too many ends up inside a
  // number, and wholeNumber refuses it.
  if (dot == std::string_view::npos || colon == std::string_view::npos || slash == std::string_view::npos ||
      !(dot < colon && colon < slash))
    return false;
  return wholeNumber(word.substr(0, dot), place.string) &&
         wholeNumber(word.substr(dot + 1, colon - dot - 1), place.fret) &&
         wholeNumber(word.substr(colon + 1, slash - colon - 1), place.right) &&
         wholeNumber(word.substr(slash + 1), place.wrong);
}

bool parsePlaces(std::string_view text, std::vector<LogPlace>& places) {
  return eachWord(text, [&](std::string_view word) {
    LogPlace place;
    if (!parsePlace(word, place)) return false;
    places.push_back(place);
    return true;
  });
}

// An empty folder becomes "." so that the path's parent, which the lock is taken on, is never an
// empty path.
std::filesystem::path logPath(const std::filesystem::path& folder) {
  return (folder.empty() ? std::filesystem::path(".") : folder) / kPracticeLogName;
}

std::string describe(const std::filesystem::path& path, int errorNumber) {
  return path.string() + ": " + std::strerror(errorNumber);
}

// What a summary line stands for: a day or a month of one exercise.
using TotalKey =
    std::tuple<std::string, std::string, std::string, std::string, std::string, std::string, int>;

TotalKey totalKey(const PracticeRecord& record, std::string_view kind) {
  // Cuts the time to its date: "2024-05-17 18:30:00" gives "2024-05-17" for a day and "2024-05"
  // for a month. A day total's own time is already that long and gives the same key, so totals
  // from an earlier summary join the new ones.
  const std::size_t length = kind == "month" ? 7 : 10;
  return {std::string(kind), record.when.substr(0, length),
          record.activity,   record.what,
          record.instrument, record.tuning,
          record.speed};
}

// The records summed by their keys, earliest first (then in the order first met).
std::vector<PracticeRecord> sumByKey(const std::vector<const PracticeRecord*>& records,
                                     std::string_view kind) {
  // Holds positions in `totals` rather than pointers, since the vector moves its records as it
  // grows.
  std::map<TotalKey, std::size_t> index;
  std::vector<PracticeRecord> totals;
  for (const PracticeRecord* record : records) {
    const TotalKey key = totalKey(*record, kind);
    const auto [found, added] = index.emplace(key, totals.size());
    // The first record of a key is copied with its counts and becomes the total; adding it as well
    // would count it twice.
    if (added) {
      PracticeRecord total = *record;
      total.kind = std::string(kind);
      total.when = std::get<1>(key);
      totals.push_back(std::move(total));
    } else {
      addPracticeRecord(totals[found->second], *record);
    }
  }
  // Comparing the text is comparing the dates, because year, month and day stand in that order
  // with fixed widths.
  std::stable_sort(totals.begin(), totals.end(),
                   [](const PracticeRecord& a, const PracticeRecord& b) { return a.when < b.when; });
  return totals;
}

// Counts the header as well as the lines, so the sum of two calls is over the real size by one
// header.
std::size_t textSize(const std::vector<PracticeRecord>& records) {
  std::size_t size = kPracticeLogHeader.size() + 1;
  for (const PracticeRecord& record : records) size += practiceLogLine(record).size() + 1;
  return size;
}

// The whole of a regular file, or a problem; an absent file is empty.
bool readWhole(const std::filesystem::path& path, std::string& bytes, std::string& problem) {
  int failed = 0;
  SequentialFile file(failed);
  struct stat status {};
  // Only a file that does not exist counts as empty; any other failure of stat goes on to the open
  // below.
  if (::stat(path.c_str(), &status) != 0 && errno == ENOENT) return true;
  file.openForReading(path.string(), kLongestLogRead);
  if (failed == 0) bytes = file.readAll();
  if (file.isOpen()) file.close();
  if (failed != 0) problem = describe(path, file.errorNumber());
  return failed == 0;
}

}  // namespace

// The fields stand in the header's order, which parsePracticeLogLine reads by index. An untimed
// run leaves both timing columns empty, and that is the only mark of it in the file.
std::string practiceLogLine(const PracticeRecord& record) {
  const std::string fields[kFields] = {
      record.when,
      record.kind,
      record.activity,
      record.what,
      record.instrument,
      record.tuning,
      std::to_string(record.speed),
      std::to_string(record.runs),
      std::to_string(record.notes),
      std::to_string(record.right),
      std::to_string(record.wrong),
      numberText(record.seconds),
      record.timed ? numberText(record.timingMeanMs) : std::string(),
      record.timed ? numberText(record.timingWorstMs) : std::string(),
      mistakesText(record.mistakes),
      placesText(record.places),
  };
  std::string line;
  for (std::size_t i = 0; i < kFields; ++i) {
    if (i > 0) line += ',';
    line += csvField(fields[i]);
  }
  return line;
}

bool parsePracticeLogLine(std::string_view line, PracticeRecord& record) {
  Fields fields;
  std::deque<std::string> unquoted;
  if (!splitCsv(line, fields, unquoted)) return false;
  // Filled apart from the caller's record, which is replaced only once every field has parsed.
  PracticeRecord read;
  read.when = std::string(fields[0]);
  read.kind = std::string(fields[1]);
  if (read.when.empty() || (read.kind != "run" && read.kind != "day" && read.kind != "month")) return false;
  read.activity = std::string(fields[2]);
  read.what = std::string(fields[3]);
  read.instrument = std::string(fields[4]);
  read.tuning = std::string(fields[5]);
  if (!wholeNumber(fields[6], read.speed) || !wholeNumber(fields[7], read.runs) ||
      !wholeNumber(fields[8], read.notes) || !wholeNumber(fields[9], read.right) ||
      !wholeNumber(fields[10], read.wrong) || !realNumber(fields[11], read.seconds))
    return false;
  // One filled timing column is enough to call the run timed, and then both must be numbers: a
  // line with just one of them is refused, as realNumber takes no empty text.
  read.timed = !fields[12].empty() || !fields[13].empty();
  if (read.timed &&
      (!realNumber(fields[12], read.timingMeanMs) || !realNumber(fields[13], read.timingWorstMs)))
    return false;
  if (!parseMistakes(fields[14], read.mistakes) || !parsePlaces(fields[15], read.places)) return false;
  record = std::move(read);
  return true;
}

PracticeLogRead readPracticeLogText(std::string_view bytes) {
  PracticeLogRead read;
  while (!bytes.empty()) {
    const std::size_t end = bytes.find('\n');
    // A last line without its end is a write cut short.
    if (end == std::string_view::npos) {
      ++read.skippedLines;
      break;
    }
    std::string_view line = bytes.substr(0, end);
    bytes.remove_prefix(end + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    // A header is passed over wherever it stands and is not counted as skipped; an empty line is
    // counted, having one field instead of 16.
    if (line == kPracticeLogHeader) continue;
    PracticeRecord record;
    if (parsePracticeLogLine(line, record)) {
      read.records.push_back(std::move(record));
    } else {
      ++read.skippedLines;
    }
  }
  return read;
}

void addPracticeRecord(PracticeRecord& into, const PracticeRecord& from) {
  // The timing is merged before the counts are added, because the weights need the notes `into`
  // had until now. With 10 notes at +20 ms and 30 at -20 ms, the mean is (200 - 600) / 40 = -10
  // ms. With no notes on either side the mean stays as it is, which also avoids a division by
  // zero.
  if (from.timed) {
    if (into.timed) {
      const double weight = std::max(into.notes, 0) + std::max(from.notes, 0);
      if (weight > 0)
        into.timingMeanMs =
            (into.timingMeanMs * std::max(into.notes, 0) + from.timingMeanMs * std::max(from.notes, 0)) /
            weight;
      // Compared by distance from the beat and kept with its sign, so -80 replaces +60.
      if (std::abs(from.timingWorstMs) > std::abs(into.timingWorstMs))
        into.timingWorstMs = from.timingWorstMs;
    } else {
      into.timed = true;
      into.timingMeanMs = from.timingMeanMs;
      into.timingWorstMs = from.timingWorstMs;
    }
  }
  into.runs += from.runs;
  into.notes += from.notes;
  into.right += from.right;
  into.wrong += from.wrong;
  into.seconds += from.seconds;
  // The same pair of notes is kept once with its counts added, so a total's list grows with the
  // different mistakes made and not with the runs. Places are merged the same way below.
  for (const LogMistake& mistake : from.mistakes) {
    const auto same = std::find_if(into.mistakes.begin(), into.mistakes.end(), [&](const LogMistake& m) {
      return m.asked == mistake.asked && m.played == mistake.played;
    });
    if (same == into.mistakes.end()) {
      into.mistakes.push_back(mistake);
    } else {
      same->count += mistake.count;
    }
  }
  for (const LogPlace& place : from.places) {
    const auto same = std::find_if(into.places.begin(), into.places.end(), [&](const LogPlace& p) {
      return p.string == place.string && p.fret == place.fret;
    });
    if (same == into.places.end()) {
      into.places.push_back(place);
    } else {
      same->right += place.right;
      same->wrong += place.wrong;
    }
  }
}

std::vector<PracticeRecord> summarisePracticeLog(const std::vector<PracticeRecord>& records,
                                                 std::size_t limit) {
  // The newest runs, back from the end, as long as they fit in a quarter of the limit.
  std::size_t keptFrom = records.size();
  std::size_t kept = 0;
  // Walks back until it meets a total or the quarter is used up. The run that would cross the
  // quarter is not kept: with a limit of 4 MiB and lines of 128 bytes with their ends, 8192 runs
  // stay and the next older one is summed.
  while (keptFrom > 0 && records[keptFrom - 1].kind == "run") {
    kept += practiceLogLine(records[keptFrom - 1]).size() + 1;
    if (kept > limit / 4) break;
    --keptFrom;
  }
  std::vector<const PracticeRecord*> days;
  std::vector<const PracticeRecord*> months;
  for (std::size_t i = 0; i < records.size(); ++i) {
    const PracticeRecord& record = records[i];
    if (record.kind == "month") {
      months.push_back(&record);
    } else if (record.kind == "day" || i < keptFrom) {
      days.push_back(&record);
    }
  }
  std::vector<PracticeRecord> dayTotals = sumByKey(days, "day");
  std::vector<PracticeRecord> monthTotals = sumByKey(months, "month");
  if (textSize(dayTotals) + textSize(monthTotals) > limit / 2) {
    // Years of practice: the days go into their months.
    std::vector<const PracticeRecord*> all = months;
    // These pointers lead into dayTotals, so it may be cleared only after sumByKey has copied what
    // it needs.
    for (const PracticeRecord& total : dayTotals) all.push_back(&total);
    monthTotals = sumByKey(all, "month");
    dayTotals.clear();
  }
  std::vector<PracticeRecord> summary = std::move(monthTotals);
  summary.insert(summary.end(), dayTotals.begin(), dayTotals.end());
  summary.insert(summary.end(), records.begin() + static_cast<std::ptrdiff_t>(keptFrom), records.end());
  return summary;
}

std::string practiceLogText(const std::vector<PracticeRecord>& records) {
  std::string text(kPracticeLogHeader);
  text += '\n';
  for (const PracticeRecord& record : records) {
    text += practiceLogLine(record);
    text += '\n';
  }
  return text;
}

LogAppend appendPracticeLog(const std::filesystem::path& folder, const PracticeRecord& record,
                            std::size_t limit) {
  LogAppend result;
  const std::filesystem::path path = logPath(folder);
  // Held until the function returns, so the size read below stays true for the write, and no other
  // holder of the lock can add a line between reading the log back and replacing it.
  const WriteLock lock = WriteLock::take(path.parent_path(), lockWait());
  if (lock.busy()) {
    result.problem = describe(path, EWOULDBLOCK);
    return result;
  }
  // O_NONBLOCK: a pipe put in the log's place fails at once instead of waiting for a reader.
  const int descriptor =
      ::open(path.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
  if (descriptor < 0) {
    result.problem = describe(path, errno);
    return result;
  }
  struct stat status {};
  // The size and the last byte are looked at below, which makes sense only for a regular file; a
  // device or a pipe in its place is reported as EINVAL.
  if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
    result.problem = describe(path, EINVAL);
    ::close(descriptor);
    return result;
  }
  std::string text;
  // Covers a log just created by the open as well as one that was left empty: both get the header
  // in the same write as their first line.
  if (status.st_size == 0) {
    text = std::string(kPracticeLogHeader) + "\n";
  } else {
    // A line cut short by a kill gets its end here, so that it stays a line of its own.
    char last = '\n';
    // Reading the last byte is why the file is opened for reading too. When the read fails, `last`
    // keeps its line end and nothing is put before the record.
    if (::pread(descriptor, &last, 1, status.st_size - 1) == 1 && last != '\n') text = "\n";
  }
  text += practiceLogLine(record);
  text += '\n';
  // One write: the line is in the file whole or (killed inside the write) cut short. The loop
  // only goes round again for a disk that took part of it (full), under the lock.
  std::string_view rest = text;
  int failure = 0;
  while (!rest.empty()) {
    const ssize_t put = ::write(descriptor, rest.data(), rest.size());
    // An interrupted write has put nothing in the file, so the same bytes are tried again.
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      // A write that takes nothing sets no errno; treating it as a full disk also keeps the loop
      // from going round for ever.
      failure = put < 0 ? errno : ENOSPC;
      break;
    }
    rest.remove_prefix(static_cast<std::size_t>(put));
  }
  // Some file systems report a failed write only at the close, so its error counts too, unless an
  // earlier one is already held.
  if (::close(descriptor) != 0 && failure == 0) failure = errno;
  if (failure != 0) {
    result.problem = describe(path, failure);
    return result;
  }
  // Set before the summary is tried: if that fails, the caller sees `written` true together with a
  // problem, and must not append the record again.
  result.written = true;
  // st_size was taken before the write, so the new text is added to it.
  if (static_cast<std::size_t>(status.st_size) + text.size() <= limit) return result;

  // Past the limit: the summary takes the log's place whole, or the log stays as it was.
  std::string bytes;
  if (!readWhole(path, bytes, result.problem)) return result;
  const std::string summary =
      practiceLogText(summarisePracticeLog(readPracticeLogText(bytes).records, limit));
  int failed = 0;
  SequentialFile file(failed);
  file.openForWriting(path.string(), lock);
  file.write(summary);
  if (file.isOpen()) file.close();
  if (failed != 0) {
    result.problem = describe(path, file.errorNumber());
    return result;
  }
  result.summarised = true;
  return result;
}

// Takes no lock, so it never waits for a writer: a line caught half written has no end yet and is
// counted as skipped. A problem in reading is not passed on to the caller.
PracticeLogRead readPracticeLog(const std::filesystem::path& folder) {
  std::string bytes;
  std::string problem;
  readWhole(logPath(folder), bytes, problem);
  return readPracticeLogText(bytes);
}

bool clearPracticeLog(const std::filesystem::path& folder) {
  const std::filesystem::path path = logPath(folder);
  // Without the lock, the log could be removed while an append is summarising it, and the rewrite
  // would bring the old records back.
  const WriteLock lock = WriteLock::take(path.parent_path(), lockWait());
  if (lock.busy()) return false;
  std::error_code error;
  std::filesystem::remove(path, error);
  // Removing a log that was not there is no error and gives true. symlink_status looks at the
  // entry itself, so a link that leads nowhere still counts as being there.
  return !error && !std::filesystem::exists(std::filesystem::symlink_status(path, error));
}

}  // namespace fw
