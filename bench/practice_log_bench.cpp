// The practice log: what an append costs, a year of appends and the size it leaves, and reading a
// log of 100,000 records back.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/practice_log.h"
#include "platform/time_of_day.h"

namespace {

constexpr int kYearOfRecords = 100000;
constexpr long long kFirstDay = 20822;  // 2027-01-04

// A folder of its own under the system's temporary folder, removed at the end.
struct Folder {
  Folder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "fretwise-log-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    path = pattern;
  }
  ~Folder() {
    std::error_code error;
    std::filesystem::remove_all(path, error);
  }
  std::filesystem::path path;
};

// The n-th record of a made year: listened scales and songs, timed and not, with mistakes, and quiz
// rounds with their ten places, over 365 days.
fw::PracticeRecord madeRecord(int n) {
  static const char* const kKeys[] = {"C", "G", "D", "A", "E", "F"};
  static const char* const kStyles[] = {"Ionian", "Aeolian", "Dorian", "Mixolydian"};
  fw::PracticeRecord record;
  const int day = n * 365 / kYearOfRecords;
  const int second = 18 * 3600 + (n % 274) * 11;
  record.when = fw::dateText(kFirstDay + day) + " " + fw::timeOfDayText(second);
  record.instrument = "6-string guitar";
  record.tuning = "Standard";
  record.speed = 100 + n % 80;
  if (n % 3 == 2) {
    record.activity = "quiz neck";
    record.what = "Notes on the neck";
    record.notes = 10;
    record.right = 8;
    record.wrong = 2;
    record.seconds = 21.5;
    record.mistakes = {{"F#", "G"}, {"C#", "D"}};
    for (int q = 0; q < 10; ++q)
      record.places.push_back({1 + (n + q) % 6, (n * 7 + q) % 13, q < 8 ? 1 : 0, q < 8 ? 0 : 1});
  } else {
    record.activity = n % 5 == 0 ? "listen song" : "listen scale";
    record.what = n % 5 == 0 ? "song 3 Scarborough Fair" : std::string(kKeys[n % 6]) + " " + kStyles[n % 4];
    record.notes = 15;
    record.right = 15;
    record.wrong = n % 4;
    record.seconds = 9.4;
    if (n % 4 != 0) record.mistakes = {{"F3", "F#3", n % 4}};
    record.timed = n % 2 == 0;
    record.timingMeanMs = 12.5;
    record.timingWorstMs = -48;
  }
  return record;
}

// One append to a log that already holds a month of records, as after a session: the cost of a run's
// end. The log stays under its limit here; the summaries are timed below.
void BM_AppendRecord(benchmark::State& state) {
  Folder folder;
  for (int n = 0; n < 8000; ++n) fw::appendPracticeLog(folder.path, madeRecord(n));
  int n = 8000;
  for (auto _ : state) {
    const fw::LogAppend append = fw::appendPracticeLog(folder.path, madeRecord(n++));
    if (!append.written) state.SkipWithError(append.problem.c_str());
  }
}
BENCHMARK(BM_AppendRecord)->Unit(benchmark::kMicrosecond);

// A year of 100,000 runs appended one by one with the log's own limit: the mean append, the worst
// (one that summarises), how many summarised, and the log's size at the end.
void BM_AppendAYear(benchmark::State& state) {
  for (auto _ : state) {
    Folder folder;
    double worst = 0;
    double total = 0;
    int summaries = 0;
    for (int n = 0; n < kYearOfRecords; ++n) {
      const auto start = std::chrono::steady_clock::now();
      const fw::LogAppend append = fw::appendPracticeLog(folder.path, madeRecord(n));
      const double ms =
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
      if (!append.written) state.SkipWithError(append.problem.c_str());
      total += ms;
      worst = std::max(worst, ms);
      summaries += append.summarised ? 1 : 0;
    }
    const auto bytes = std::filesystem::file_size(folder.path / std::string(fw::kPracticeLogName));
    state.counters["mean_append_ms"] = total / kYearOfRecords;
    state.counters["worst_append_ms"] = worst;
    state.counters["summaries"] = summaries;
    state.counters["log_bytes"] = static_cast<double>(bytes);
    state.counters["log_MB"] = static_cast<double>(bytes) / (1 << 20);
    state.counters["records_read_back"] =
        static_cast<double>(fw::readPracticeLog(folder.path).records.size());
  }
}
BENCHMARK(BM_AppendAYear)->Iterations(1)->Unit(benchmark::kMillisecond);

// Reading a made log of 100,000 records, unsummarised (as a reader of any log may meet), from its
// bytes; and the file the year of appends leaves, from disk.
void BM_ReadMadeLog(benchmark::State& state) {
  std::vector<fw::PracticeRecord> records;
  for (int n = 0; n < kYearOfRecords; ++n) records.push_back(madeRecord(n));
  const std::string text = fw::practiceLogText(records);
  for (auto _ : state) {
    const fw::PracticeLogRead read = fw::readPracticeLogText(text);
    benchmark::DoNotOptimize(read.records.data());
    if (read.records.size() != records.size()) state.SkipWithError("records lost");
  }
  state.counters["log_MB"] = static_cast<double>(text.size()) / (1 << 20);
}
BENCHMARK(BM_ReadMadeLog)->Unit(benchmark::kMillisecond);

void BM_ReadYearLogFile(benchmark::State& state) {
  Folder folder;
  for (int n = 0; n < kYearOfRecords; ++n) fw::appendPracticeLog(folder.path, madeRecord(n));
  std::size_t records = 0;
  for (auto _ : state) {
    const fw::PracticeLogRead read = fw::readPracticeLog(folder.path);
    records = read.records.size();
    benchmark::DoNotOptimize(read.records.data());
  }
  state.counters["records"] = static_cast<double>(records);
  state.counters["log_MB"] =
      static_cast<double>(std::filesystem::file_size(folder.path / std::string(fw::kPracticeLogName))) /
      (1 << 20);
}
BENCHMARK(BM_ReadYearLogFile)->Unit(benchmark::kMillisecond);

}  // namespace
