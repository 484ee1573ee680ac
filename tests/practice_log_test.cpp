/*
 * Checks the practice log from a single line of text up to the records a whole program run leaves
 * on disk. The line tests turn a record into text and back, the file tests append to a log in a
 * fixture folder and read it again, and the summary tests compare sums of counts taken before and
 * after old runs are merged. Dates and the simulated clock are checked too, since each record
 * carries its time as text. The last tests queue keys, sound and checks on a headless host first
 * and then start the program, so the order of queueing is the order in which things happen.
 */
#include "platform/practice_log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "headless_fixture.h"
#include "platform/keys.h"
#include "platform/time_of_day.h"
#include "pluck_signal.h"
#include "practice/fretboard_quiz.h"

namespace fw {
namespace {

// Binary mode keeps line ends as they are on disk, so the text can be compared byte for byte with
// what an append should write. A file that can't be opened gives an empty string.
std::string fileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Replaces the whole file. The stream closes as the function returns, so the bytes are in the file
// before the next append looks at it.
void writeText(const std::filesystem::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

// The sample run most tests start from. `runs` and the timing fields keep their defaults, which
// the log writes as 1 run and two empty timing fields. `right` follows `notes`, so a different
// count is enough to tell two records apart.
PracticeRecord aRun(const std::string& when, int notes = 8) {
  PracticeRecord record;
  record.when = when;
  record.activity = "listen scale";
  record.what = "C Ionian";
  record.instrument = "6-string guitar";
  record.tuning = "Standard";
  record.speed = 150;
  record.notes = notes;
  record.right = notes;
  record.wrong = 1;
  record.seconds = 4.1;
  record.mistakes = {{"F3", "F#3"}};
  return record;
}

TEST(PracticeLog, ALineReadsBackAsTheRecordItWasWrittenFrom) {
  PracticeRecord timed = aRun("2027-01-04 12:00:05");
  timed.timed = true;
  timed.timingMeanMs = 12.5;
  // Negative and whole, to show that the sign is kept and one decimal is written: -61 becomes
  // "-61.0".
  timed.timingWorstMs = -61;
  PracticeRecord quiz;
  quiz.when = "2027-01-04 12:03:00";
  quiz.activity = "quiz neck";
  quiz.what = "Notes on the neck";
  quiz.notes = 10;
  quiz.right = 8;
  quiz.wrong = 2;
  // A mistake made twice gets a count, "F#>G*2"; one made once, as in aRun, is written without it,
  // "F3>F#3".
  quiz.mistakes = {{"F#", "G", 2}};
  // The last two numbers of a place are its right and wrong answers: {4, 4, 0, 2} is written
  // "4.4:0/2". Places are parted by a space.
  quiz.places = {{4, 4, 0, 2}, {1, 0, 3, 0}};
  PracticeRecord quoted = aRun("2027-01-04 12:00:05");
  quoted.what = "song 3 \"Wild\", slow";
  quoted.tuning = "Own E A D G B D";
  // A total's `when` is a date without a time, and its `runs` is above 1; both must come through
  // the line unchanged.
  PracticeRecord total = aRun("2027-01-04");
  total.kind = "day";
  total.runs = 12;
  struct Case {
    const char* name;
    PracticeRecord record;
    std::string line;  // "" when not checked
  } cases[] = {
      {"a listened run", aRun("2027-01-04 12:00:05"),
       "2027-01-04 12:00:05,run,listen scale,C Ionian,6-string guitar,Standard,150,1,8,8,1,4.1,,,F3>F#3,"},
      {"timed", timed,
       "2027-01-04 12:00:05,run,listen scale,C Ionian,6-string "
       "guitar,Standard,150,1,8,8,1,4.1,12.5,-61.0,F3>F#3,"},
      {"a quiz round with places", quiz,
       "2027-01-04 12:03:00,run,quiz neck,Notes on the neck,,,0,1,10,8,2,0.0,,,F#>G*2,4.4:0/2 1.0:3/0"},
      {"commas and quotes in a field", quoted, ""},
      {"a day's total", total, ""},
  };
  for (const Case& c : cases) {
    const std::string line = practiceLogLine(c.record);
    if (!c.line.empty()) {
      EXPECT_EQ(line, c.line) << c.name;
    }
    // A fresh record for each case, so that a field the parser left unset could not pass on a
    // value from the case before.
    PracticeRecord read;
    ASSERT_TRUE(parsePracticeLogLine(line, read)) << c.name << ": " << line;
    EXPECT_EQ(read, c.record) << c.name << ": " << line;
  }
}

// Each bad line but the empty one is the good line with one change, and the good line itself is
// parsed at the end, so a refusal can be put down to the change.
TEST(PracticeLog, ALineNotOfOursIsNoRecord) {
  const std::string good = practiceLogLine(aRun("2027-01-04 12:00:05"));
  // The good line with one piece of it replaced.
  const auto with = [&good](const std::string& from, const std::string& to) {
    // `from` must occur in the good line: otherwise find gives npos and replace throws. The first
    // occurrence is the one replaced, hence the commas around short pieces such as "150".
    std::string line = good;
    line.replace(line.find(from), from.size(), to);
    return line;
  };
  const std::string bad[] = {
      "",
      good.substr(0, 36),                  // cut short
      good.substr(0, good.size() - 1),     // a field short
      good + ",",                          // a field more
      with(",run,", ",lap,"),              // no kind of ours
      with(",150,", ",fast,"),             // a number that is none
      with(",C Ionian,", ",\"C Ionian,"),  // a quote left open
      with(",4.1,,,", ",4.1,5,,"),         // half a timing
      with("F3>F#3", "F3"),                // a mistake without its arrow
      good + "4.x",                        // a place that is none
  };
  PracticeRecord record;
  for (const std::string& line : bad) EXPECT_FALSE(parsePracticeLogLine(line, record)) << line;
  EXPECT_TRUE(parsePracticeLogLine(good, record));
}

// A kill inside a write leaves its line without an end, perhaps with a later line appended after a
// line end of its own; the reader skips what is not whole and keeps every whole line.
TEST(PracticeLog, ReadingSkipsTheLineAKillCutShort) {
  // Each line gets its own "\n" here because the reader takes a line as whole by its end: a last
  // line that lacks nothing but the "\n" still counts as skipped, and so does a header cut short.
  // A "\r" before the "\n" does no harm.
  const std::string header = std::string(kPracticeLogHeader) + "\n";
  const std::string first = practiceLogLine(aRun("2027-01-04 12:00:05")) + "\n";
  const std::string second = practiceLogLine(aRun("2027-01-04 12:01:05", 7)) + "\n";
  struct Case {
    const char* name;
    std::string bytes;
    std::size_t records;
    int skipped;
  } cases[] = {
      {"empty", "", 0, 0},
      {"the header cut short", header.substr(0, 20), 0, 1},
      {"the header only", header, 0, 0},
      {"two whole lines", header + first + second, 2, 0},
      {"the last cut short", header + first + second.substr(0, 30), 1, 1},
      {"the last cut before its end", header + first + second.substr(0, second.size() - 1), 1, 1},
      {"a cut line, then one appended after", header + first.substr(0, 25) + "\n" + second, 1, 1},
      {"line ends of a spreadsheet's", header + first.substr(0, first.size() - 1) + "\r\n" + second, 2, 0},
  };
  for (const Case& c : cases) {
    const PracticeLogRead read = readPracticeLogText(c.bytes);
    EXPECT_EQ(read.records.size(), c.records) << c.name;
    EXPECT_EQ(read.skippedLines, c.skipped) << c.name;
  }
}

TEST(PracticeLog, AppendingStartsTheFileWithItsHeaderAndEndsACutLineFirst) {
  FixtureFolder folder;
  const std::filesystem::path log = folder.path() / std::string(kPracticeLogName);
  ASSERT_TRUE(appendPracticeLog(folder.path(), aRun("2027-01-04 12:00:05")).written);
  EXPECT_EQ(fileText(log),
            std::string(kPracticeLogHeader) + "\n" + practiceLogLine(aRun("2027-01-04 12:00:05")) + "\n");
  // A write killed half way, then the next run's record.
  std::string text = fileText(log) + practiceLogLine(aRun("2027-01-04 12:01:00")).substr(0, 40);
  // The log now ends in 40 characters of a record with no line end. The next append has to end
  // that line first, or its own record would run on from the fragment and both would be lost as
  // one unreadable line. So two records and one skipped line are expected below.
  writeText(log, text);
  ASSERT_TRUE(appendPracticeLog(folder.path(), aRun("2027-01-04 12:02:00", 7)).written);
  const PracticeLogRead read = readPracticeLog(folder.path());
  ASSERT_EQ(read.records.size(), 2u);
  EXPECT_EQ(read.records[0], aRun("2027-01-04 12:00:05"));
  EXPECT_EQ(read.records[1], aRun("2027-01-04 12:02:00", 7));
  EXPECT_EQ(read.skippedLines, 1);

  EXPECT_TRUE(clearPracticeLog(folder.path()));
  // Clearing removes the file itself, and reading a log that isn't there gives no records.
  EXPECT_FALSE(std::filesystem::exists(log));
  EXPECT_TRUE(readPracticeLog(folder.path()).records.empty());
  EXPECT_TRUE(clearPracticeLog(folder.path())) << "no log is a clear log";
}

// Sums of every count, across the runs summed.
PracticeRecord totalOf(const std::vector<PracticeRecord>& records) {
  // A new record stands for one run, so the count must start at 0 or each sum would be one too
  // high.
  PracticeRecord total;
  total.runs = 0;
  for (const PracticeRecord& record : records) addPracticeRecord(total, record);
  return total;
}

// Forty days of thirty runs, 1200 in all, are summarised to fit a limit, then summarised again to
// fit a far smaller one. The counts must come out the same each time, however many records they
// are spread over.
TEST(PracticeLog, PastItsLimitOldRunsBecomeDayTotalsAndNothingIsLost) {
  std::vector<PracticeRecord> records;
  for (int day = 0; day < 40; ++day) {
    for (int run = 0; run < 30; ++run) {
      PracticeRecord record = aRun(
          dateText(20000 + day) + " 18:" + (run < 10 ? "0" : "") + std::to_string(run) + ":00", 8 + run % 3);
      record.timed = run % 2 == 0;
      record.timingMeanMs = run;
      record.timingWorstMs = run % 5 == 0 ? -80 : 20;
      // Runs 0, 4, 8 up to 28 make eight a day of this exercise, which is the count expected of
      // the first total below. Run 0 is among them, so this exercise heads the day.
      if (run % 4 == 0) record.what = "A Aeolian";
      // The first two numbers repeat together only after 78 runs, so a day's 30 runs give 30
      // different places, and the next day gives the same 30 again.
      record.places = {{run % 6 + 1, run % 13, 1, run % 2}};
      records.push_back(record);
    }
  }
  const std::size_t limit = 64 * 1024;
  // Without this the records might fit the limit as they are, and the checks below would say
  // nothing about summarising.
  ASSERT_GT(practiceLogText(records).size(), limit);
  const std::vector<PracticeRecord> summary = summarisePracticeLog(records, limit);
  // For a limit of 65536 bytes this allows 33792, so nearly half the limit is free for later
  // appends before the log is full again.
  EXPECT_LE(practiceLogText(summary).size(), limit / 2 + 1024);
  const PracticeRecord before = totalOf(records);
  const PracticeRecord after = totalOf(summary);
  EXPECT_EQ(after.runs, before.runs);
  EXPECT_EQ(after.notes, before.notes);
  EXPECT_EQ(after.right, before.right);
  EXPECT_EQ(after.wrong, before.wrong);
  // The seconds are added in another order once they are grouped by day, so the sums may differ by
  // rounding; the whole counts may not.
  EXPECT_NEAR(after.seconds, before.seconds, 1e-6);
  EXPECT_EQ(after.mistakes, before.mistakes);
  EXPECT_EQ(after.timingWorstMs, -80);
  EXPECT_EQ(after.places.size(), before.places.size());
  // The newest runs as they were, last; each day and exercise before them once, earliest first.
  EXPECT_EQ(summary.back(), records.back());
  std::size_t days = 0;
  for (const PracticeRecord& record : summary) days += record.kind == "day" ? 1 : 0;
  EXPECT_GT(days, 0u);
  // Dates are zero-padded with the year first, so comparing them as text compares them in time.
  // Equal dates are allowed, since a day with two exercises has two totals. The loop covers the
  // first `days` records, where the totals stand ahead of the runs kept whole.
  for (std::size_t i = 1; i < days; ++i) EXPECT_LE(summary[i - 1].when, summary[i].when);
  EXPECT_EQ(summary.front().kind, "day");
  EXPECT_EQ(summary.front().when, dateText(20000));
  EXPECT_EQ(summary.front().what, "A Aeolian") << "the first run of the day";
  EXPECT_EQ(summary.front().runs, 8);

  // Summarised again with a limit the days do not fit in: months, still every run counted.
  const std::vector<PracticeRecord> months = summarisePracticeLog(summary, 8 * 1024);
  EXPECT_EQ(totalOf(months).runs, before.runs);
  EXPECT_EQ(months.front().kind, "month");
  // A month's total keeps the first seven characters of the date: "2024-10" for day 20000, which
  // is 2024-10-04.
  EXPECT_EQ(months.front().when, dateText(20000).substr(0, 7));
}

// One such line takes 97 bytes with its end, so 16384 bytes are full after about 168 runs, and 400
// runs are sure to force a rewrite. The sum of `runs` afterwards must equal the number of appends,
// whether a run still has its own line or is part of a total.
TEST(PracticeLog, AnAppendPastTheLimitRewritesTheLogSummarised) {
  FixtureFolder folder;
  const std::size_t limit = 16 * 1024;
  int runs = 0;
  bool summarised = false;
  for (; runs < 400; ++runs) {
    const LogAppend append =
        appendPracticeLog(folder.path(), aRun(dateText(20000 + runs / 50) + " 09:00:00"), limit);
    ASSERT_TRUE(append.written) << append.problem;
    summarised = summarised || append.summarised;
  }
  EXPECT_TRUE(summarised);
  EXPECT_LE(std::filesystem::file_size(folder.path() / std::string(kPracticeLogName)), limit);
  const PracticeLogRead read = readPracticeLog(folder.path());
  EXPECT_EQ(read.skippedLines, 0);
  EXPECT_EQ(totalOf(read.records).runs, runs);
  // rfind from position 0 can match only at the very start, so this asks whether the rewritten
  // file still begins with the header.
  EXPECT_EQ(fileText(folder.path() / std::string(kPracticeLogName)).rfind(kPracticeLogHeader, 0), 0u);
}

// Each day number is turned into text and back. Day 59 is 1 March because January and February
// 1970 have 31 + 28 days; 2000 is a leap year though it is a century; and days before 1970 are
// negative.
TEST(PracticeLog, DatesCountDaysFrom1970) {
  struct Case {
    long long day;
    const char* text;
  } cases[] = {{0, "1970-01-01"},     {-1, "1969-12-31"},    {59, "1970-03-01"},     {10956, "1999-12-31"},
               {11016, "2000-02-29"}, {20822, "2027-01-04"}, {-719468, "0000-03-01"}};
  for (const Case& c : cases) {
    EXPECT_EQ(dateText(c.day), c.text);
    long long day = 0;
    EXPECT_TRUE(parseDate(c.text, day)) << c.text;
    EXPECT_EQ(day, c.day) << c.text;
  }
  // Refused for a day the month lacks (2027 is no leap year), a month out of range, a missing
  // digit, a wrong separator or no text at all.
  long long day = 0;
  for (const char* bad :
       {"2027-02-29", "2027-13-01", "2027-00-10", "2027-1-04", "27-01-04x", "2027/01/04", ""})
    EXPECT_FALSE(parseDate(bad, day)) << bad;
}

TEST(PracticeLog, TheHeadlessClockGoesOnToTheNextDateAtMidnight) {
  HeadlessHost host("23:59:58");
  EXPECT_EQ(host.dateAndTime(), "2027-01-04 23:59:58");
  EXPECT_TRUE(host.setDate("2027-02-28"));
  EXPECT_FALSE(host.setDate("tomorrow"));
  // From 23:59:58 three seconds lead to 00:00:01 on the next day, and as February 2027 has 28 days
  // that is 1 March. setDate changes the date and leaves the time of day alone.
  host.advance(3);
  host.then([&] { EXPECT_EQ(host.dateAndTime(), "2027-03-01 00:00:01"); });
  host.advance(1);
  try {
    // The queued steps are played as the host sleeps. Ten seconds outlast the four queued, and a
    // ProgramEnd thrown on the way just ends the loop.
    for (int second = 0; second < 10; ++second) host.sleepUntil(host.monotonicSeconds() + 1);
  } catch (const ProgramEnd&) {
  }
}

// A listened scale with a wrong note: the record is kept when the run ends, before its report, and
// not a moment before.
TEST(PracticeLog, AListenedRunIsKeptWhenItEnds) {
  // Nine plucks for a scale of eight notes: the wrong one doesn't move the scale on, so F is still
  // asked for when 14 comes. That makes 8 right, 1 wrong and the mistake "F3" played as "F#3".
  std::vector<int> played{9, 11, 13, 15, 14, 16, 18, 20, 21};  // F# where F is asked for
  std::vector<float> signal;
  for (std::size_t k = 0; k < played.size(); ++k) {
    const std::vector<float> pluck =
        karplusStrongPluck(noteFrequencyHz(played[k]), 0.5, static_cast<std::uint32_t>(k + 7));
    signal.insert(signal.end(), pluck.begin(), pluck.end());
  }
  HeadlessRun run;
  run.startAtMainMenu();
  run.script("key s\nkey l\nwait 0.1\n");
  // Queued steps hold `signal` and `run` by reference, so both must live until run.run() has
  // returned.
  run.host.then([&] { run.host.feedInput(signal); });
  run.host.advance(2);
  // Two seconds in, about four of the nine plucks have sounded. The three seconds after this check
  // let the 4.5 s of sound finish.
  run.host.then([&] { EXPECT_TRUE(readPracticeLog(run.folder.path()).records.empty()) << "mid-run"; });
  run.host.advance(3);
  run.script("key x\nwait 0.1\n");
  run.run();
  const PracticeLogRead read = readPracticeLog(run.folder.path());
  ASSERT_EQ(read.records.size(), 1u);
  const PracticeRecord& record = read.records[0];
  EXPECT_EQ(record.when.substr(0, 11), "2027-01-04 ");
  EXPECT_EQ(record.activity, "listen scale");
  EXPECT_EQ(record.what, "C Ionian");
  EXPECT_EQ(record.instrument, "6-string guitar");
  EXPECT_EQ(record.tuning, "Standard");
  EXPECT_EQ(record.speed, run.program.settings.speed);
  EXPECT_EQ(record.notes, 8);
  EXPECT_EQ(record.right, 8);
  EXPECT_EQ(record.wrong, 1);
  EXPECT_EQ(record.mistakes, (std::vector<LogMistake>{{"F3", "F#3"}}));
  EXPECT_FALSE(record.timed);
  // The last pluck starts 4.0 s into the sound, so a time between 4.0 and 5.0 s fits.
  EXPECT_NEAR(record.seconds, 4.5, 0.5) << "from the start to the last note hit";
}

// A neck round answered right, wrong, right: the record has each place with its answer and the
// wrong answer with the note asked for; a round left at Escape keeps nothing.
TEST(PracticeLog, AQuizRoundIsKeptWithItsPlacesAndMistakes) {
  // The last number of a question is the note asked for: 1 is E, 20 is B and 9 is C. The answers
  // e, f and c are therefore right, wrong and right, and the mistake is kept as "B" answered with
  // "F".
  const QuizQuestion questions[] = {{1, 0, 1}, {4, 4, 20}, {2, 3, 9}};
  HeadlessRun run;
  run.host.setDate("2027-01-06");
  run.host.advance(1);
  for (const char* answer : {"e", "f", "c"}) {
    run.host.pressKeys({answer, keys::enter});
    run.host.advance(2);
    run.host.pressKeys({keys::space});
  }
  // This key comes after the three answers, so it belongs to the end of the first round; the
  // Escape after it reaches the second.
  run.host.pressKeys({"x"});
  run.host.advance(1);
  run.host.pressKeys({keys::escape});
  run.host.advance(1);
  try {
    runQuiz(run.program, QuizRound::neck, questions);
    runQuiz(run.program, QuizRound::neck, questions);
  } catch (const ProgramEnd&) {
  }
  const PracticeLogRead read = readPracticeLog(run.folder.path());
  ASSERT_EQ(read.records.size(), 1u) << "the round left at Escape is not kept";
  const PracticeRecord& record = read.records[0];
  EXPECT_EQ(record.when.substr(0, 11), "2027-01-06 ");
  EXPECT_EQ(record.activity, "quiz neck");
  EXPECT_EQ(record.notes, 3);
  EXPECT_EQ(record.right, 2);
  EXPECT_EQ(record.wrong, 1);
  EXPECT_EQ(record.mistakes, (std::vector<LogMistake>{{"B", "F"}}));
  EXPECT_EQ(record.places, (std::vector<LogPlace>{{1, 0, 1, 0}, {4, 4, 0, 1}, {2, 3, 1, 0}}));
}

// The practice tools' "x": asks first; "n" keeps the log, "y" clears it and says so.
TEST(PracticeLog, ThePracticeToolsClearTheLogAfterAYes) {
  HeadlessRun run;
  // Puts a log there to be cleared; without it the checks that the file exists would fail from the
  // start.
  ASSERT_TRUE(appendPracticeLog(run.folder.path(), aRun("2027-01-04 12:00:05")).written);
  const std::filesystem::path log = run.folder.path() / std::string(kPracticeLogName);
  run.startAtMainMenu();
  run.script("key o\nkey p\nkey x\n");
  run.host.then([&] {
    EXPECT_EQ(run.text(14, 29, 23), "Clear the practice log?");
    EXPECT_EQ(run.text(16, 33, 11), " <y>    <n>");
  });
  run.script("key n\n");
  run.host.then([&] {
    // The last argument is how many characters are read, so the menu's text is cut off after 24.
    EXPECT_EQ(run.text(19, 30, 24), " x --> Clear practice lo");
    EXPECT_TRUE(std::filesystem::exists(log)) << "no: the log is kept";
  });
  // At the question "q" is neither yes nor no and must leave it open. Were it taken as a no, the
  // "y" would go to the menu and the log would still be there.
  run.script("key x\nkey q\nkey y\n");
  run.host.then([&] {
    EXPECT_FALSE(std::filesystem::exists(log));
    EXPECT_EQ(run.text(21, 30, 20), "Practice log cleared");
    EXPECT_EQ(run.text(20, 30, 11), " e --> Exit");
  });
  run.script("key e\n");
  run.run();
  // Checked again after the program has ended, since leaving it must not bring the log back.
  EXPECT_FALSE(std::filesystem::exists(log));
}

}  // namespace
}  // namespace fw
