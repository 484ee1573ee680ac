/*
 * Runs SequentialFile and WriteLock against real files, links, pipes and devices. A SequentialFile
 * reports a failed step by setting the int it was built with, and errorNumber gives the reason, so
 * a test can run several steps and look at the flag afterwards. Written text reaches its target
 * only at close; a file destroyed before that leaves the target as it was. Opening for writing
 * also takes the folder's lock and keeps it until the file is closed or destroyed. Many tests list
 * the folder at the end to show that no temporary stays behind.
 */
#include "platform/sequential_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "unwritten_pipe.h"

namespace fw {
namespace {

// Gives each test an empty folder named after it, so tests of different names do not meet in one
// folder. Two runs of the same test at once would share it.
class SequentialFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    directory_ =
        std::filesystem::temp_directory_path() /
        ("fretwise-file-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Clears what an earlier run that was cut short may have left, since TearDown did not run
    // then.
    std::filesystem::remove_all(directory_);
    std::filesystem::create_directories(directory_);
  }
  void TearDown() override { std::filesystem::remove_all(directory_); }
  std::string path(const std::string& name) const { return (directory_ / name).string(); }
  // Sorted because a directory is listed in no fixed order. A link is listed under its own name,
  // and folders are not entered.
  std::vector<std::string> names() const {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(directory_))
      found.push_back(entry.path().filename().string());
    std::sort(found.begin(), found.end());
    return found;
  }
  // Binary mode keeps the line ends as they are. A file that does not open gives an empty string,
  // the same as an empty file.
  static std::string contents(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  std::filesystem::path directory_;
};

TEST_F(SequentialFileTest, WritesAndReadsBackByteForByte) {
  int flag = 0;
  {
    SequentialFile file(flag);
    file.openForWriting(path("a.sup"));
    file.write("150\r\n\"N\"\r\n");
    file.close();
  }
  EXPECT_EQ(flag, 0);
  EXPECT_EQ(contents(path("a.sup")), "150\r\n\"N\"\r\n");
  EXPECT_EQ(names(), std::vector<std::string>{"a.sup"}) << "no temporary file is left behind";

  SequentialFile file(flag);
  file.openForReading(path("a.sup"));
  EXPECT_EQ(file.readAll(), "150\r\n\"N\"\r\n");
  // Reading moves on through the file, so a second call returns nothing, and that is not a
  // failure: the flag is still 0 below.
  EXPECT_EQ(file.readAll(), "") << "nothing is left";
  file.close();
  EXPECT_EQ(flag, 0);
}

TEST_F(SequentialFileTest, AFailingStepHasNoEffectAndSetsTheFlag) {
  struct Case {
    const char* name;
    // Lambdas that capture nothing convert to this plain function pointer, which is why the folder
    // is passed as an argument.
    void (*steps)(SequentialFile&, const std::string& directory);
  } cases[] = {
      {"missing file", [](SequentialFile& f, const std::string& d) { f.openForReading(d + "/none.sup"); }},
      {"empty name", [](SequentialFile& f, const std::string&) { f.openForReading(""); }},
      {"directory", [](SequentialFile& f, const std::string& d) { f.openForReading(d); }},
      {"write into a missing folder",
       [](SequentialFile& f, const std::string& d) { f.openForWriting(d + "/no/such/dir/x.sup"); }},
      {"write when nothing is open", [](SequentialFile& f, const std::string&) { f.write("x"); }},
      {"close when nothing is open", [](SequentialFile& f, const std::string&) { f.close(); }},
  };
  for (const Case& c : cases) {
    int flag = 0;
    SequentialFile file(flag);
    c.steps(file, directory_.string());
    // Checked before readAll, which is one more step on a file that is not open.
    EXPECT_EQ(flag, 1) << c.name;
    EXPECT_FALSE(file.isOpen()) << c.name;
    EXPECT_EQ(file.readAll(), "") << c.name;
  }
}

TEST_F(SequentialFileTest, AnAbandonedWriteKeepsTheOldFile) {
  std::ofstream(path("keep.sup")) << "old";
  int flag = 0;
  {
    SequentialFile file(flag);
    file.openForWriting(path("keep.sup"));
    file.write("new but never closed");
  }
  // The block above ended without a close, so the destructor has dropped the new text.
  EXPECT_EQ(contents(path("keep.sup")), "old");
  EXPECT_EQ(names(), std::vector<std::string>{"keep.sup"}) << "no temporary file is left behind";
}

TEST_F(SequentialFileTest, WritingNeverFollowsALinkPlantedBesideTheTarget) {
  // A link where a temporary file of a predictable name would go, pointing at a file of someone
  // else's: the write must neither follow it nor remove it.
  std::ofstream(path("victim")) << "precious";
  std::filesystem::create_symlink(path("victim"), path("a.sup.tmp"));
  int flag = 0;
  SequentialFile file(flag);
  file.openForWriting(path("a.sup"));
  file.write("150\r\n");
  file.close();
  EXPECT_EQ(flag, 0);
  EXPECT_EQ(contents(path("a.sup")), "150\r\n");
  EXPECT_EQ(contents(path("victim")), "precious");
  // is_symlink looks at the link itself, so this fails if the link was replaced by a plain file.
  EXPECT_TRUE(std::filesystem::is_symlink(path("a.sup.tmp")));
}

TEST_F(SequentialFileTest, ARelativeNameIsTakenFromTheFolderGiven) {
  std::ofstream(path("in-folder.sup")) << "x";
  int flag = 0;
  // The second argument is the folder for relative names. Without it the name would be looked up
  // in the working directory of the test.
  SequentialFile reader(flag, directory_);
  reader.openForReading("in-folder.sup");
  EXPECT_EQ(reader.readAll(), "x");
  reader.close();
  SequentialFile writer(flag, directory_);
  writer.openForWriting("written.sup");
  writer.write("y");
  writer.close();
  EXPECT_EQ(flag, 0);
  EXPECT_EQ(contents(path("written.sup")), "y");
  // An absolute name stays as it is.
  SequentialFile absolute(flag, "/nonexistent-folder");
  // The folder given to this file does not exist, so the open would fail if it were put in front
  // of the absolute name.
  absolute.openForReading(path("in-folder.sup"));
  EXPECT_EQ(absolute.readAll(), "x");
  absolute.close();
  EXPECT_EQ(flag, 0);
}

TEST_F(SequentialFileTest, AReadThatFailsIsAFailingStepNotAnEndOfFile) {
  // Reading the process's own memory at offset 0 fails with an I/O error.
  int flag = 0;
  SequentialFile file(flag);
  file.openForReading("/proc/self/mem");
  // Must stop here on failure: a failed open also sets the flag, and the last check would then
  // pass for the wrong reason.
  ASSERT_EQ(flag, 0) << "the file opens";
  EXPECT_EQ(file.readAll(), "");
  EXPECT_EQ(flag, 1);
}

TEST_F(SequentialFileTest, AReplacedFileKeepsItsPermissions) {
  std::ofstream(path("mine.sup")) << "old";
  // Only the owner may read and write. A replacement that opened the file to the group or to
  // others would fail the exact comparison below.
  std::filesystem::permissions(path("mine.sup"),
                               std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  int flag = 0;
  SequentialFile file(flag);
  file.openForWriting(path("mine.sup"));
  file.write("new");
  file.close();
  EXPECT_EQ(contents(path("mine.sup")), "new");
  EXPECT_EQ(std::filesystem::status(path("mine.sup")).permissions(),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST_F(SequentialFileTest, OnlyARegularFileNoLongerThanTheLimitIsRead) {
  // A plain open of a pipe for reading blocks until someone opens it for writing, so a reader that
  // did not guard against this would hang the test.
  const UnwrittenPipe pipe(path("fretw.sup"));
  ASSERT_TRUE(pipe.made());
  std::ofstream(path("at-limit")) << std::string(100, 'x');
  std::ofstream(path("past-limit")) << std::string(101, 'x');
  // Sparse: long without taking room, and never read.
  std::filesystem::resize_file(path("at-limit"), 100);
  std::ofstream(path("huge")).close();
  // 2 to the power 40 bytes. The wide type is needed because the shift would overflow an int.
  std::filesystem::resize_file(path("huge"), std::uintmax_t{1} << 40);
  struct Case {
    const char* name;
    std::string file;
    bool opens;
  } cases[] = {
      {"a pipe, which no one writes", path("fretw.sup"), false},
      {"an endless device", "/dev/zero", false},
      {"a device that reads as empty", "/dev/null", false},
      {"a folder", directory_.string(), false},
      {"a file of the limit's length", path("at-limit"), true},
      {"one byte longer", path("past-limit"), false},
      {"a file of a terabyte", path("huge"), false},
  };
  for (const Case& c : cases) {
    int flag = 0;
    SequentialFile file(flag);
    // The second argument is the longest length accepted, in bytes: 100 opens and 101 is refused
    // at the open.
    file.openForReading(c.file, 100);
    // Called after a refused open too, where it must return nothing and so never touch the endless
    // device.
    const std::string bytes = file.readAll();
    EXPECT_EQ(flag, c.opens ? 0 : 1) << c.name;
    EXPECT_EQ(bytes.size(), c.opens ? 100U : 0U) << c.name;
  }
}

TEST_F(SequentialFileTest, AFileLongerThanItSaysIsReadToTheLimitAndFails) {
  // The kernel's files say they are empty and are not.
  int flag = 0;
  SequentialFile file(flag);
  file.openForReading("/proc/self/status", 100);
  ASSERT_EQ(flag, 0);
  // The bytes up to the limit are still returned, so a caller has to look at the flag to know that
  // the text was cut off.
  EXPECT_EQ(file.readAll().size(), 100U);
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(file.errorNumber(), EFBIG);
}

TEST_F(SequentialFileTest, WritingThroughALinkReplacesTheFileItLeadsToAndKeepsTheLink) {
  std::filesystem::create_directories(directory_ / "elsewhere" / "deeper");
  std::filesystem::create_directory_symlink(directory_ / "elsewhere", directory_ / "folder-link");
  // The rows depend on their order: chain.sup points to abs.sup, a link that the first row makes.
  // A row with an empty link goes through folder-link in the path instead.
  struct Case {
    const char* name;
    std::string link;
    std::string leadsTo;  // what the link holds
    std::string written;  // the file that gets the text
  } cases[] = {
      {"an absolute link", "abs.sup", path("elsewhere/abs.sup"), path("elsewhere/abs.sup")},
      {"a relative link, taken from the link's folder", "rel.sup", "elsewhere/deeper/rel.sup",
       path("elsewhere/deeper/rel.sup")},
      {"a chain of links", "chain.sup", "abs.sup", path("elsewhere/abs.sup")},
      {"a link that leads nowhere yet", "new.sup", "elsewhere/new.sup", path("elsewhere/new.sup")},
      {"a link in the folder's path", "", "", path("elsewhere/through.sup")},
  };
  // Two targets exist beforehand and are replaced. new.sup and through.sup do not, so the write
  // has to create them.
  std::ofstream(path("elsewhere/abs.sup")) << "old";
  std::ofstream(path("elsewhere/deeper/rel.sup")) << "old";
  for (const Case& c : cases) {
    const std::string name = c.link.empty() ? path("folder-link/through.sup") : path(c.link);
    // The link holds the text of leadsTo unchanged. A relative one is resolved from the folder of
    // the link and not from the working directory.
    if (!c.link.empty()) std::filesystem::create_symlink(c.leadsTo, name);
    int flag = 0;
    SequentialFile file(flag);
    file.openForWriting(name);
    file.write(std::string("new by ") + c.name);
    file.close();
    EXPECT_EQ(flag, 0) << c.name;
    EXPECT_EQ(contents(c.written), std::string("new by ") + c.name) << c.name;
    if (!c.link.empty()) {
      EXPECT_TRUE(std::filesystem::is_symlink(name)) << c.name << ": the link stays";
      EXPECT_EQ(std::filesystem::read_symlink(name), c.leadsTo) << c.name;
    }
  }
  // Lists the top folder only, where the links are, and not the folders that hold their targets.
  EXPECT_EQ(names(), (std::vector<std::string>{"abs.sup", "chain.sup", "elsewhere", "folder-link", "new.sup",
                                               "rel.sup"}))
      << "no temporary beside the links";
  // Each link names the other, so following them has no end, and the open has to give up with a
  // failure. The link itself must survive that.
  std::filesystem::create_symlink("loop-b", path("loop-a"));
  std::filesystem::create_symlink("loop-a", path("loop-b"));
  int flag = 0;
  SequentialFile loop(flag);
  loop.openForWriting(path("loop-a"));
  EXPECT_EQ(flag, 1) << "a loop of links";
  EXPECT_TRUE(std::filesystem::is_symlink(path("loop-a")));
}

TEST_F(SequentialFileTest, ANameAsLongAsTheSystemAllowsIsWritten) {
  // 255 bytes is the usual longest file name on Linux. A temporary named after its target with 13
  // bytes added, as in a.sup.z9y8x7w6.tmp, would just fit at 242 and be one byte too long at 243,
  // so the lengths lie on both sides of that step.
  for (std::size_t length : {242, 243, 250, 255}) {
    const std::string name(length, 'n');
    int flag = 0;
    SequentialFile file(flag, directory_);
    file.openForWriting(name);
    file.write("150\r\n");
    file.close();
    EXPECT_EQ(flag, 0) << length << " bytes: " << std::strerror(file.errorNumber());
    EXPECT_EQ(contents(path(name)), "150\r\n") << length;
    // Removed so that the last check finds the folder empty unless a temporary was left.
    std::filesystem::remove(path(name));
  }
  EXPECT_TRUE(names().empty()) << "no temporary left";
}

TEST_F(SequentialFileTest, AFailedStepSaysWhy) {
  int flag = 0;
  SequentialFile file(flag);
  // One byte more than a name may have.
  file.openForWriting(path(std::string(256, 'n')));
  file.write("150\r\n");
  file.close();
  // Read after write and close have run as well: their own failures must not hide the reason that
  // matters.
  EXPECT_EQ(file.errorNumber(), ENAMETOOLONG);
  EXPECT_TRUE(names().empty()) << "no temporary left";
  SequentialFile missing(flag);
  missing.openForWriting(path("no/such/folder/x.sup"));
  EXPECT_EQ(missing.errorNumber(), ENOENT);
}

TEST_F(SequentialFileTest, OurStaleTemporariesAreRemovedWhenTheFolderIsNextWrittenIn) {
  std::ofstream(path("victim")) << "precious";
  struct Case {
    // The names are told apart by their exact form. A temporary has eight characters before .tmp,
    // so the one with "short" does not count, while "linklink" has the right length and is kept
    // because it is a link.
    std::string name;
    bool stale;    // its last change was two minutes ago, else just now
    bool removed;  // by the next write in the folder
  } cases[] = {
      {".fretwise-k3j4h5g6.tmp", true, true},
      {".fretwise-aaaaaaaa.tmp", false, false},  // perhaps still being written
      {"a.sup.z9y8x7w6.tmp", true, true},        // the form temporaries had before
      {"b.sup.z9y8x7w6.tmp", true, false},       // that form belongs to its own target only
      {".fretwise-short.tmp", true, false},
      {"notes.tmp", true, false},
      {".fretwise-linklink.tmp", true, false},  // a link of that name: neither it nor its file
  };
  for (const Case& c : cases) {
    if (c.name == ".fretwise-linklink.tmp") {
      std::filesystem::create_symlink(path("victim"), path(c.name));
    } else {
      std::ofstream(path(c.name)) << "left";
    }
    if (c.stale) {
      // The two entries are the access and the modification time. AT_SYMLINK_NOFOLLOW ages the
      // link itself; without it the times of victim would change and the link would still look
      // new.
      const struct timespec times[2] = {{::time(nullptr) - 120, 0}, {::time(nullptr) - 120, 0}};
      ASSERT_EQ(::utimensat(AT_FDCWD, path(c.name).c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
    }
  }
  int flag = 0;
  SequentialFile file(flag);
  // One write sets off the cleaning. Its target is a.sup, so a.sup.z9y8x7w6.tmp goes and the one
  // named after b.sup stays.
  file.openForWriting(path("a.sup"));
  file.write("150\r\n");
  file.close();
  EXPECT_EQ(flag, 0);
  // symlink_status does not follow links, so the row with the link asks about the link and not
  // about victim.
  for (const Case& c : cases)
    EXPECT_EQ(std::filesystem::exists(std::filesystem::symlink_status(path(c.name))), !c.removed) << c.name;
  EXPECT_EQ(contents(path("victim")), "precious");
}

TEST_F(SequentialFileTest, AWriterWaitsForTheFolderLockAndThenRefuses) {
  std::ofstream(path("a.sup")) << "old";
  // The holder is in the same process as the writer below, so the lock has to keep out other
  // holders within one process too.
  const WriteLock other = WriteLock::take(directory_);
  ASSERT_TRUE(other.held());
  int flag = 0;
  int tries = 0;
  SequentialFile file(flag);
  const auto start = std::chrono::steady_clock::now();
  // The writer tries again for up to 0.3 seconds and calls meanwhile between the tries. The steady
  // clock is used to measure it because setting the system time does not move it.
  file.openForWriting(path("a.sup"), LockWait{.seconds = 0.3, .meanwhile = [&] { ++tries; }});
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
  EXPECT_EQ(flag, 1);
  // The reason for giving up on the lock, as distinct from a folder or file that cannot be opened.
  EXPECT_EQ(file.errorNumber(), EWOULDBLOCK);
  EXPECT_FALSE(file.isOpen());
  EXPECT_GT(tries, 1) << "what the writer does meanwhile is done between the tries";
  EXPECT_EQ(contents(path("a.sup")), "old");
  EXPECT_EQ(names(), std::vector<std::string>{"a.sup"});

  // The lock's holder writes under the lock it holds.
  flag = 0;
  SequentialFile holder(flag);
  // Passing the held lock takes the place of waiting for one. Asking for the lock again would meet
  // the one held here and be refused, as above.
  holder.openForWriting(path("a.sup"), other);
  holder.write("new");
  holder.close();
  EXPECT_EQ(flag, 0);
  EXPECT_EQ(contents(path("a.sup")), "new");
}

// Takes the lock from outside at two moments: while a file is open for writing, when it must be
// busy, and after the file is closed or destroyed, when it must be free.
TEST_F(SequentialFileTest, TheLockIsFreeOnceAWriteIsClosedOrAbandoned) {
  for (bool abandoned : {false, true}) {
    int flag = 0;
    {
      SequentialFile file(flag);
      file.openForWriting(path("a.sup"));
      file.write("x");
      EXPECT_TRUE(file.isOpen());
      // Zero seconds means no waiting, so the answer is the state of the lock at this moment.
      EXPECT_TRUE(WriteLock::take(directory_, {.seconds = 0, .meanwhile = {}}).busy())
          << "held while the file is open";
      if (!abandoned) file.close();
    }
    // The lock taken here is a temporary that ends with the statement, so it is free again for the
    // next round.
    EXPECT_TRUE(WriteLock::take(directory_, {.seconds = 0, .meanwhile = {}}).held())
        << (abandoned ? "abandoned" : "closed");
  }
}

}  // namespace
}  // namespace fw
