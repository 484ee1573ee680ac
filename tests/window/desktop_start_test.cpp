// The window program as a desktop user meets it: the folder it works in, filled on first start
// and left alone after, and a title that says when there is no sound (a launcher shows no stderr).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "window_fixture.h"

namespace {

using namespace fw::window_test;

// Starts the program, waits for its main menu and quits it with q y.
void startAndQuit(const fs::path& directory, const std::vector<std::string>& environment,
                  const std::vector<std::string>& arguments, const std::string& what) {
  Child program(FRETWISE_APP_BINARY, directory, environment, arguments);
  const std::string window = findWindow();
  ASSERT_FALSE(window.empty()) << what << "\n" << program.errors();
  ASSERT_TRUE(passStartUp(window)) << what;
  sendKeys(window, "q y");
  EXPECT_EQ(program.waitForExit(kProgramEnds), 0) << what << "\n" << program.errors();
}

// Which folder each way of starting names and what filling it copies are data_folder_test's and
// command_line_test's tables; one real start from the launcher shows that the program puts them
// together: the folder found from the environment it is given (XDG_DATA_HOME before HOME), filled
// from the bundled files it finds from where it is installed or built, and a file the user changed
// there left as it is by the filling, by the run and by quitting.
TEST_F(WindowProgram, WorksInTheFolderItIsStartedForFillingItOnlyWithWhatItLacks) {
  const fs::path home = directory_ / "home";
  const fs::path folder = directory_ / "xdg" / "fretwise";
  fs::create_directories(folder);
  std::ofstream(folder / "fretw.sup", std::ios::binary) << "240\r\n";
  startAndQuit(directory_, {"XDG_DATA_HOME=" + (directory_ / "xdg").string(), "HOME=" + home.string()},
               {"--user-folder"}, "from the launcher");
  EXPECT_EQ(readFile(folder / "fretw.sng"), readFile(fs::path(FRETWISE_SOURCE_DATA_DIR) / "fretw.sng"));
  EXPECT_EQ(readFile(folder / "fretw.sup"), "240\r\n");
  EXPECT_FALSE(fs::exists(home / ".local" / "share" / "fretwise"))
      << "the home folder's is for when XDG_DATA_HOME is not set";
}

TEST_F(WindowProgram, StartedFromATerminalKeepsToItsCurrentDirectoryAndFillsNothing) {
  const fw::FixtureFolder empty(std::vector<fw::FixtureFile>{});
  startAndQuit(empty.path(), {"XDG_DATA_HOME=" + (directory_ / "xdg").string()}, {}, "no arguments");
  EXPECT_EQ(empty.names(), (std::vector<std::string>{"stderr.txt", "stdout.txt"}));
  EXPECT_FALSE(fs::exists(directory_ / "xdg"));
}

TEST_F(WindowProgram, TheTitleSaysWhenThereIsNoSound) {
  struct Case {
    const char* audioDriver;
    const char* title;
  } cases[] = {{"SDL_AUDIODRIVER=dummy", "Fretwise"},
               {"SDL_AUDIODRIVER=no-such-driver", "Fretwise (no sound)"}};
  for (const Case& c : cases) {
    Child program(FRETWISE_APP_BINARY, directory_, {c.audioDriver});
    const std::string window = findWindow();
    ASSERT_FALSE(window.empty()) << c.audioDriver << "\n" << program.errors();
    // The sound is tried once the first picture is shown: by the main menu the title says.
    ASSERT_TRUE(passStartUp(window)) << c.audioDriver;
    EXPECT_EQ(windowTitle(window), c.title) << c.audioDriver;
    closeWindow(window);
    EXPECT_EQ(program.waitForExit(kProgramEnds), 0) << c.audioDriver;
  }
}

}  // namespace
