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

TEST_F(WindowProgram, WorksInTheFolderItIsStartedForFillingItOnlyWithWhatItLacks) {
  const fs::path home = directory_ / "home";
  struct Case {
    const char* what;
    std::vector<std::string> environment;
    std::vector<std::string> arguments;
    fs::path folder;  // where the bundled setup file must land
  } cases[] = {
      {"from the launcher, with XDG_DATA_HOME",
       {"XDG_DATA_HOME=" + (directory_ / "xdg").string()},
       {"--user-folder"},
       directory_ / "xdg" / "fretwise"},
      {"from the launcher, with only a home folder",
       {"XDG_DATA_HOME", "HOME=" + home.string()},
       {"--user-folder"},
       home / ".local" / "share" / "fretwise"},
      {"from make run", {}, {"--dir", "build/run", "--seed"}, directory_ / "build" / "run"},
  };
  for (const Case& c : cases) {
    startAndQuit(directory_, c.environment, c.arguments, c.what);
    EXPECT_EQ(readFile(c.folder / "fretw.sup"), std::string(fw::kQuietSetupFile.contents)) << c.what;
    // What the user changes there outlives the next start.
    std::ofstream(c.folder / "fretw.sup", std::ios::binary) << "240\r\n";
    startAndQuit(directory_, c.environment, c.arguments, c.what);
    EXPECT_EQ(readFile(c.folder / "fretw.sup"), "240\r\n") << c.what;
  }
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
    EXPECT_EQ(windowTitle(window), c.title) << c.audioDriver;
    closeWindow(window);
    EXPECT_EQ(program.waitForExit(kProgramEnds), 0) << c.audioDriver;
  }
}

}  // namespace
