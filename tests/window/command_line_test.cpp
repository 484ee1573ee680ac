// The window program's arguments.

#include "command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fw {
namespace {

// Each row's arguments go through parseCommandLine, and the result is compared with the row. The
// order of the flags makes no difference, as the two rows with --dir and --seed show, but a
// repeated --dir, --dir beside --user-folder, or --help beside another flag is refused.
TEST(CommandLine, ReadsTheFolderFlagsAndRefusesWhatItDoesNotKnow) {
  using Action = CommandLine::Action;
  struct Case {
    std::vector<std::string_view> arguments;
    Action action;
    const char* folder;
    bool userFolder;
    // The --user-folder row expects this true although --seed is not given: that flag implies
    // seeding.
    bool seed;
  } cases[] = {
      {{}, Action::run, "", false, false},  // from a terminal: the current directory, as it is
      {{"--dir", "songs"}, Action::run, "songs", false, false},
      {{"--dir", "build/run", "--seed"}, Action::run, "build/run", false, true},
      {{"--seed", "--dir", "build/run"}, Action::run, "build/run", false, true},
      {{"--user-folder"}, Action::run, "", true, true},  // the launcher's: made and filled on first start
      {{"--help"}, Action::help, "", false, false},
      {{"--version"}, Action::version, "", false, false},
      {{"--dir"}, Action::usage, "", false, false},
      {{"--dir", ""}, Action::usage, "", false, false},
      {{"--dir", "a", "--dir", "b"}, Action::usage, "", false, false},
      {{"--dir", "a", "--user-folder"}, Action::usage, "", false, false},
      {{"--help", "--seed"}, Action::usage, "", false, false},
      {{"songs"}, Action::usage, "", false, false},
      {{"--full-screen"}, Action::usage, "", false, false},
      {{"--capture"}, Action::usage, "", false, false},
      {{"--capture", ""}, Action::usage, "", false, false},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string_view argument : c.arguments) shown += " " + std::string(argument);
    const CommandLine line = parseCommandLine(c.arguments);
    EXPECT_EQ(line.action, c.action) << shown;
    // A refused row needs just some text in problem, whatever its wording. The continue skips the
    // remaining checks, so the folder and flags written in the usage rows are placeholders that
    // nothing compares.
    if (c.action == Action::usage) {
      EXPECT_FALSE(line.problem.empty()) << shown;
      continue;
    }
    EXPECT_EQ(line.folder.string(), c.folder) << shown;
    EXPECT_EQ(line.userFolder, c.userFolder) << shown;
    EXPECT_EQ(line.seed, c.seed) << shown;
  }
}

// The device name holds a space and arrives as one argument, so it must come through whole. An
// empty argument list then shows the defaults: no device named, headphones off.
TEST(CommandLine, ChoosesTheCaptureDeviceAndHeadphones) {
  const std::vector<std::string_view> arguments{"--capture", "USB Audio", "--headphones", "--dir", "a"};
  const CommandLine line = parseCommandLine(arguments);
  EXPECT_EQ(line.action, CommandLine::Action::run);
  EXPECT_EQ(line.captureDevice, "USB Audio");
  EXPECT_TRUE(line.headphones);
  EXPECT_EQ(line.folder.string(), "a");
  const CommandLine plain = parseCommandLine({});
  EXPECT_EQ(plain.captureDevice, "");
  EXPECT_FALSE(plain.headphones);
}

}  // namespace
}  // namespace fw
