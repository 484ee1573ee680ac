// The practice log under kill -9: a child process appends records in a loop and is killed at a
// random moment, again and again; then the log is read back.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <thread>

#include "fixture_files.h"
#include "platform/practice_log.h"
#include "platform/time_of_day.h"

namespace fw {
namespace {

constexpr int kKills = 1000;
// Kills go from the moment the child starts to this long after, so that they land before its first
// append, inside appends and inside the rewrites that summarise; one child in kLongLivedEvery
// lives up to the longer time, in which a rewrite (a flush to disk: tens of milliseconds) finishes.
constexpr int kLongestLifeMicroseconds = 2500;
constexpr int kLongLivedEvery = 20;
constexpr int kLongestLongLifeMicroseconds = 60000;
// A small limit, so that the log is rewritten summarised every thousand appends or so: the day
// totals of the children, one line each, take a third of it.
constexpr std::size_t kLimit = 160 * 1024;
constexpr int kChildrenADay = 100;

std::string dayOf(int child) {
  return dateText(20822 + child / kChildrenADay);
}

// Appends until killed, saying down `acks` "-" as each append begins and "+" when it has returned.
// Each child's records are its own exercise, so that its day total is its own too.
[[noreturn]] void appendForever(const std::filesystem::path& folder, int child, int acks) {
  PracticeRecord record;
  record.when = dayOf(child) + " 10:00:00";
  record.activity = "kill";
  record.what = "c" + std::to_string(child);
  record.notes = 1;
  record.right = 1;
  record.seconds = 1;
  for (;;) {
    if (::write(acks, "-", 1) != 1) ::_exit(3);
    if (!appendPracticeLog(folder, record, kLimit).written) ::_exit(2);
    if (::write(acks, "+", 1) != 1) ::_exit(3);
  }
}

// Each record a child was told was written is there after any kill: each child's runs in the log
// are the appends that returned, and one more only when the kill came during an append (after its
// line was written). No whole line is ever lost or cut; only a line being written may be.
TEST(PracticeLogKills, EveryRecordAppendedBeforeAKillIsThereWhole) {
  FixtureFolder folder(kNoFixtures);
  std::mt19937 random(39);
  std::uniform_int_distribution<int> life(0, kLongestLifeMicroseconds);
  std::uniform_int_distribution<int> longLife(0, kLongestLongLifeMicroseconds);
  std::map<std::string, long> acknowledged;
  std::map<std::string, bool> appending;
  long appended = 0;
  for (int child = 0; child < kKills; ++child) {
    int acks[2];
    ASSERT_EQ(::pipe(acks), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(acks[0]);
      appendForever(folder.path(), child, acks[1]);
    }
    ::close(acks[1]);
    std::this_thread::sleep_for(std::chrono::microseconds(
        child % kLongLivedEvery == kLongLivedEvery - 1 ? longLife(random) : life(random)));
    ASSERT_EQ(::kill(pid, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << "child " << child << " ended by itself, status " << status;
    // The child is gone, so its end of the pipe is closed: read to the end of what it said.
    long said = 0;
    char last = '+';
    char bytes[4096];
    for (ssize_t got; (got = ::read(acks[0], bytes, sizeof bytes)) != 0;) {
      if (got < 0 && errno == EINTR) continue;
      ASSERT_GT(got, 0);
      for (ssize_t i = 0; i < got; ++i) said += bytes[i] == '+' ? 1 : 0;
      last = bytes[got - 1];
    }
    ::close(acks[0]);
    const std::string name = "c" + std::to_string(child);
    acknowledged[name] = said;
    appending[name] = last == '-';
    appended += said;
  }
  ASSERT_GT(appended, kKills) << "the children had time to append";

  const PracticeLogRead read = readPracticeLog(folder.path());
  EXPECT_LE(read.skippedLines, kKills);
  std::map<std::string, long> runs;
  bool summarised = false;
  for (const PracticeRecord& record : read.records) {
    EXPECT_EQ(record.activity, "kill");
    EXPECT_EQ(record.right, record.runs) << "each record whole";
    EXPECT_EQ(record.notes, record.runs);
    EXPECT_EQ(record.when.substr(0, 10), dayOf(std::stoi(record.what.substr(1))));
    runs[record.what] += record.runs;
    summarised = summarised || record.kind != "run";
  }
  EXPECT_TRUE(summarised) << "the log was rewritten summarised among the kills";
  int failures = 0;
  for (const auto& [name, count] : acknowledged) {
    const long held = runs[name];
    const bool whole = held == count || (appending[name] && held == count + 1);
    if (!whole && ++failures <= 10) {
      ADD_FAILURE() << name << ": " << held << " records in the log, " << count << " appended"
                    << (appending[name] ? " and one under way" : "");
    }
  }
  EXPECT_EQ(failures, 0);
  // A kill inside the rewrite leaves the log a line past the limit, until the next append.
  EXPECT_LE(std::filesystem::file_size(folder.path() / std::string(kPracticeLogName)), kLimit + 1024);
}

}  // namespace
}  // namespace fw
