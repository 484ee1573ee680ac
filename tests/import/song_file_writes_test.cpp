// How fretwise-import writes the song file when it is not alone: two imports into one file at once,
// as two real processes, both keep their songs; an import waits for another writer of the folder and
// refuses when it never ends; names as long as the system allows are written; a linked song file
// stays linked; and a write that fails says why.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "fixture_files.h"
#include "headless_host.h"
#include "import_command.h"
#include "options/song_file.h"
#include "platform/write_lock.h"
#include "shell/song_table.h"
#include "unwritten_pipe.h"

// POSIX leaves it to the program to declare this variable. It is handed to posix_spawn so that the
// child gets the same environment as the test.
extern char** environ;

namespace fw::import {
namespace {

const std::string kLessonScore = std::string(FRETWISE_TEST_DATA_DIR) + "/import/lesson.musicxml";

// Reads the bytes unchanged, so that two readings can be compared to show that a file was not
// touched. A file that cannot be opened gives an empty string, not an error.
std::string fileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The songs present in a song file, as the program reads it.
std::vector<int> songsIn(const std::filesystem::path& path) {
  SongTable table;
  // The check does not stop the helper: a corrupt file is reported with its path, and the songs
  // that were read are still returned for the caller's own comparison.
  EXPECT_FALSE(readSongFields(fileText(path), table).corrupt) << path;
  std::vector<int> present;
  for (std::size_t number = 0; number < table.songs.size(); ++number)
    if (table.songs[number].present) present.push_back(static_cast<int>(number));
  return present;
}

// fretwise-import as a process of its own, its stderr into a file.
class ImportProcess {
 public:
  // Starts the program at once and does not wait, which lets two of them overlap. Only stderr is
  // redirected; stdout stays that of the test.
  ImportProcess(const std::vector<std::string>& arguments, const std::filesystem::path& errFile) {
    std::vector<std::string> all{FRETWISE_IMPORT_PROGRAM};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // The pointers lead into the strings of the vector above, so it must be complete before this
    // loop: a later insertion could move the strings and leave the pointers dangling.
    for (std::string& argument : all) argv.push_back(argument.data());
    // The argument list of a spawned program ends with a null pointer.
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // posix_spawn returns an error number instead of setting errno, so 0 is success. When it fails
    // there is no child, and nothing may be waited for.
    started_ = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
  }
  // An ASSERT can leave a test while the child still runs. Waiting here reaps it, and since the
  // tests declare the folder first, the folder outlives the process writing into it.
  ~ImportProcess() {
    if (started_ && !waited_) wait();
  }
  // A copy would wait for the same child a second time.
  ImportProcess(const ImportProcess&) = delete;
  ImportProcess& operator=(const ImportProcess&) = delete;

  bool started() const { return started_; }
  // True when it has ended, without waiting.
  bool ended() {
    if (waited_) return true;
    int status = 0;
    // With WNOHANG the call returns 0 while the child runs, so only its own pid means that it has
    // ended and that the status is filled in.
    if (::waitpid(pid_, &status, WNOHANG) != pid_) return false;
    finish(status);
    return true;
  }
  // Its exit status.
  int wait() {
    if (!waited_) {
      int status = 0;
      ::waitpid(pid_, &status, 0);
      finish(status);
    }
    return status_;
  }

 private:
  // Both ways of waiting end here. Once a child is reaped its pid may be given to another process,
  // so the flag keeps waitpid from being called for it again.
  void finish(int status) {
    waited_ = true;
    // A child ended by a signal has no exit status and gives -1, which equals neither the 0 nor
    // the 4 the tests expect.
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  pid_t pid_ = -1;
  bool started_ = false;
  bool waited_ = false;
  int status_ = -1;
};

struct ImportRun {
  int status = -1;
  std::string err;
};

// Runs the import inside the test's own process, for the cases that need no second writer. Its
// ordinary output is dropped.
ImportRun runTool(const std::vector<std::string>& arguments) {
  std::ostringstream out;
  std::ostringstream err;
  ImportRun run;
  run.status = runImport(arguments, out, err);
  run.err = err.str();
  return run;
}

std::vector<std::string> importSong(int song, const std::filesystem::path& songFile) {
  return {kLessonScore, "--track", "1", "--song", std::to_string(song), songFile.string()};
}

TEST(SongFileWrites, TwoImportsIntoOneFileAtOnceBothKeepTheirSongs) {
  constexpr int kPairs = 10;
  int bothKept = 0;
  // Whether the two processes really overlap is a matter of timing, so the race is run ten times,
  // each in a fresh folder. The checks on the songs do not stop the loop, and the count at the end
  // tells how many pairs came through.
  for (int pair = 0; pair < kPairs; ++pair) {
    const FixtureFolder folder;  // fretw.sng holds song 0
    ImportProcess seven(importSong(7, folder / "fretw.sng"), folder / "err7");
    ImportProcess eight(importSong(8, folder / "fretw.sng"), folder / "err8");
    ASSERT_TRUE(seven.started() && eight.started());
    EXPECT_EQ(seven.wait(), 0) << fileText(folder / "err7");
    EXPECT_EQ(eight.wait(), 0) << fileText(folder / "err8");
    const std::vector<int> songs = songsIn(folder / "fretw.sng");
    EXPECT_EQ(songs, (std::vector<int>{0, 7, 8})) << "pair " << pair;
    if (songs == std::vector<int>{0, 7, 8}) ++bothKept;
  }
  EXPECT_EQ(bothKept, kPairs);
}

TEST(SongFileWrites, AnImportWaitsForAnotherWriterOfTheFolderAndRefusesWhenItNeverEnds) {
  {
    // The program itself, on the real clock: it waits while the other writer holds the folder,
    // and writes once that one is done.
    const FixtureFolder folder;
    const std::string before = fileText(folder / "fretw.sng");
    WriteLock other = WriteLock::take(folder.path());
    ASSERT_TRUE(other.held());
    ImportProcess import(importSong(7, folder / "fretw.sng"), folder / "err");
    ASSERT_TRUE(import.started());
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_FALSE(import.ended()) << "it waits";
    EXPECT_EQ(fileText(folder / "fretw.sng"), before) << "and has written nothing yet";
    other = WriteLock();
    EXPECT_EQ(import.wait(), 0) << fileText(folder / "err");
    EXPECT_EQ(songsIn(folder / "fretw.sng"), (std::vector<int>{0, 7}));
  }
  // The end of the wait, on a virtual clock so that its seconds take no time: the other writer
  // lets go just before it, or never.
  for (const bool released : {true, false}) {
    const FixtureFolder folder;
    const std::string before = fileText(folder / "fretw.sng");
    WriteLock other = WriteLock::take(folder.path());
    ASSERT_TRUE(other.held());
    HeadlessHost clock;
    LockWait wait;
    wait.clock = &clock;
    clock.advance(wait.seconds - 0.1);
    clock.then([&] {
      if (released) other = WriteLock();
    });
    clock.advance(wait.seconds);  // the clock's script ends well after the wait
    std::ostringstream out;
    std::ostringstream err;
    const int status = runImport(importSong(7, folder / "fretw.sng"), out, err, wait);
    if (released) {
      EXPECT_EQ(status, 0) << err.str();
      EXPECT_EQ(songsIn(folder / "fretw.sng"), (std::vector<int>{0, 7}));
    } else {
      EXPECT_EQ(status, 4);
      EXPECT_NE(err.str().find("is being written by another program"), std::string::npos) << err.str();
      EXPECT_GE(clock.monotonicSeconds(), wait.seconds) << "refused before the wait was over";
      EXPECT_EQ(fileText(folder / "fretw.sng"), before);
    }
  }
}

TEST(SongFileWrites, NamesAsLongAsTheSystemAllowsAreWrittenAndAFailedWriteSaysWhy) {
  const FixtureFolder folder(kNoFixtures);
  // 255 bytes is the longest name common file systems take. A temporary file whose name is longer
  // than the song file's would hit that limit sooner, so shorter lengths are tried too.
  for (std::size_t length : {242, 243, 250, 255}) {
    const std::filesystem::path songFile = folder / std::string(length, 's');
    const ImportRun run = runTool(importSong(3, songFile));
    EXPECT_EQ(run.status, 0) << length << ": " << run.err;
    EXPECT_EQ(songsIn(songFile), std::vector<int>{3}) << length;
  }
  struct Case {
    const char* name;
    std::filesystem::path songFile;
    std::string message;
  } cases[] = {
      {"a name too long", folder / std::string(256, 's'), "cannot be written (File name too long)"},
      {"a folder that is not there", folder / "none" / "fretw.sng",
       "cannot be written (No such file or directory)"},
      {"a pipe", folder / "pipe.sng", "cannot be read (it is not a regular file)"},
  };
  // The cases above only name the path; the pipe has to exist before the loop reaches it.
  const UnwrittenPipe pipe(folder / "pipe.sng");
  ASSERT_TRUE(pipe.made());
  for (const Case& c : cases) {
    const ImportRun run = runTool(importSong(3, c.songFile));
    EXPECT_EQ(run.status, 4) << c.name;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.name << ": " << run.err;
  }
  // Counted after the successes and the failures together, since both kinds of run used this
  // folder.
  std::size_t left = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
    left += entry.path().extension() == ".tmp" ? 1 : 0;
  EXPECT_EQ(left, 0U) << "no temporary left";
}

TEST(SongFileWrites, ALinkedSongFileStaysALink) {
  const FixtureFolder folder;
  std::filesystem::create_directory(folder / "library");
  std::filesystem::rename(folder / "fretw.sng", folder / "library" / "songs.sng");
  // The target is relative, so it is resolved from the folder of the link, not from the directory
  // the test runs in.
  std::filesystem::create_symlink("library/songs.sng", folder / "fretw.sng");
  const ImportRun run = runTool(importSong(5, folder / "fretw.sng"));
  ASSERT_EQ(run.status, 0) << run.err;
  // Renaming a new file over the link would replace the link itself and leave the file in the
  // library with song 0 alone. Both checks are needed: the link is still there, and the new song
  // is in the file it leads to.
  EXPECT_TRUE(std::filesystem::is_symlink(folder / "fretw.sng"));
  EXPECT_EQ(songsIn(folder / "library" / "songs.sng"), (std::vector<int>{0, 5}));
}

}  // namespace
}  // namespace fw::import
