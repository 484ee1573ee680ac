// Runs the fretwise-headless binary itself, as a user of the driver would.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <ios>
#include <istream>
#include <limits>
#include <streambuf>
#include <string>
#include <vector>

#include "driver_fixture.h"
#include "headless_script.h"
#include "platform/version.h"
#include "wav_bytes.h"

namespace fw {
namespace {

// Each call gets its own fixture folder, deleted on return, so a test can judge only the status
// and output handed back. The fw:: prefix picks the fixture's function over this one of the same
// name. With fromMainMenu left true, the times a test sees count from the main menu.
DriverResult runDriver(const std::string& arguments, const std::string& script, bool fromMainMenu = true) {
  const FixtureFolder folder;
  return fw::runDriver(folder, arguments, script, fromMainMenu);
}

TEST(HeadlessDriver, RunsTheProgramFromAScriptAndEndsAsTheUserAsked) {
  // The comment and the blank line are passed over, one key command may carry several keys, and
  // keys take no program time: the text is still stamped 0.000.
  const DriverResult result = runDriver("--time 08:30:00", "# a comment\n\nkey a\ntext\nkey q\nkey q Y y\n");
  EXPECT_EQ(result.status, 0);
  EXPECT_NE(result.output.find("0.000 text\n"), std::string::npos) << result.output;
  EXPECT_NE(result.output.find(std::string("? ?   ") + kNamedVersion + "   "), std::string::npos)
      << result.output;
  EXPECT_NE(result.output.find("\n20 "), std::string::npos);
  // Fifteen characters are exactly this last line with its newline, so nothing may follow it. The
  // word "quit" tells an end by the user's keys from "end script", where the commands ran out.
  EXPECT_EQ(result.output.substr(result.output.size() - 15), "0.000 end quit\n") << result.output;
}

TEST(HeadlessDriver, WaitsMoveTheProgramTimeAndTheScriptEndsTheRun) {
  // Only the wait moves the clock, so the three looks and the end of the script all carry 2.500.
  // The state is printed after the key has reached the program, hence modeKey=x.
  const DriverResult result = runDriver("", "wait 2.5\nkey x\npixel 160 120\nstate\n");
  EXPECT_EQ(result.status, 0);
  EXPECT_NE(result.output.find("2.500 pixel 160 120 4\n"), std::string::npos) << result.output;
  EXPECT_NE(result.output.find("2.500 state\nspeed=150\n"), std::string::npos) << result.output;
  EXPECT_NE(result.output.find("\nmodeKey=x\n"), std::string::npos) << result.output;
  EXPECT_NE(result.output.find("2.500 end script\n"), std::string::npos) << result.output;
}

TEST(HeadlessDriver, WritesScreenshots) {
  // The process number in the name keeps test programs running side by side from writing the same
  // picture.
  const auto shot =
      std::filesystem::temp_directory_path() / ("fretwise-cli-shot-" + std::to_string(::getpid()) + ".png");
  const DriverResult result = runDriver("", "shot " + shot.string() + "\n");
  EXPECT_EQ(result.status, 0) << result.output;
  ASSERT_TRUE(std::filesystem::exists(shot));
  std::ifstream png(shot, std::ios::binary);
  char signature[8] = {};
  png.read(signature, 8);
  // A PNG file opens with eight signature bytes, the first not a letter, so the three letters are
  // read from offset 1.
  EXPECT_EQ(std::string(signature + 1, 3), "PNG");
  std::filesystem::remove(shot);
}

TEST(HeadlessDriver, RefusesAScriptItCannotReadNamingTheLine) {
  // This folder must outlive the loop, since the last case names a file in it.
  const FixtureFolder files(kNoFixtures);
  files.write("empty.raw", "");
  struct Case {
    std::string script;
    std::string message;
  } cases[] = {
      {"key a\nkey nosuchkey\n", "line 2"},
      {"wait soon\n", "line 1"},
      {"text\n\n# fine\nfly\n", "line 4"},
      {"pixel 1\n", "line 1"},
      {"wait 1e300\n", "line 1: wait goes past the longest run"},
      {"wait 600000000\nkey a\nwait 600000000\n", "line 3: wait goes past the longest run"},
      {"key a\nhear\n", "line 2: hear needs a sound file"},
      {"hear /nonexistent/plucks.wav\n", "line 1: cannot hear \"/nonexistent/plucks.wav\": cannot open it"},
      // Files that are no sound file, each refused at once: not read, not waited on.
      {"key a\nhear /proc/self/mem\n", "line 2: cannot hear \"/proc/self/mem\": it is empty"},
      {"hear /proc/kmsg\n", "line 1: cannot hear \"/proc/kmsg\": "},
      {"hear /dev/zero\n", "line 1: cannot hear \"/dev/zero\": not a plain file"},
      {"hear " + (files / "empty.raw").string() + "\n",
       "line 1: cannot hear \"" + (files / "empty.raw").string() + "\": it is empty"},
  };
  for (const Case& c : cases) {
    // Line numbers are the script's own, so nothing goes in front of it.
    const DriverResult result = runDriver("", c.script, false);
    EXPECT_EQ(result.status, 2) << c.script << result.output;
    EXPECT_NE(result.output.find(c.message), std::string::npos) << result.output;
  }
  // A bad command line ends with status 2, like a bad script, while asking for help is a success.
  EXPECT_EQ(runDriver("--bogus", "").status, 2);
  EXPECT_EQ(runDriver("--time 25:00:00", "").status, 2);
  EXPECT_EQ(runDriver("--help", "").status, 0);
}

// A recording with samples no sound makes (three of 3e17 in a row, a NaN) heard by the listening
// tuner: the run goes on through them (they once kept the driver going round for ever), and the tone
// after them is read as before.
TEST(HeadlessDriver, ListensThroughSamplesFarBeyondFullScale) {
  const FixtureFolder files(kNoFixtures);
  for (const std::uint32_t rate : {44100u, 48000u}) {
    // Two seconds make 88200 or 96000 frames, so both spoiled places lie inside at either rate.
    // The later one, frame 30000, falls at 0.68 s or 0.625 s, which leaves over 0.8 s of plain
    // tone before the look at 1.5 s.
    std::vector<double> frames = sineFrames(110, rate, 2.0, 0.3);
    std::fill_n(frames.begin() + 20000, 3, 3e17);
    frames[30000] = std::numeric_limits<double>::quiet_NaN();
    files.write("spike.wav", wavBytes({.rateHz = rate}, frames));
    const DriverResult result =
        runDriver("", "key t\nkey l\nhear " + (files / "spike.wav").string() + "\nwait 1.5\ntext\n");
    EXPECT_EQ(result.status, 0) << rate << " Hz\n" << result.output;
    // The space after the letter keeps "A#" from passing for A.
    EXPECT_NE(result.output.find("Note:      A "), std::string::npos) << rate << " Hz\n" << result.output;
    EXPECT_NE(result.output.find("1.500 end script\n"), std::string::npos) << rate << " Hz\n"
                                                                           << result.output;
  }
}

TEST(HeadlessDriver, TellsItsVersion) {
  const DriverResult result = runDriver("--version", "");
  EXPECT_EQ(result.status, 0);
  // The whole output is compared, so one extra line would fail this.
  EXPECT_EQ(result.output, std::string("fretwise-headless (Fretwise) ") + kVersion + "\n");
}

TEST(HeadlessDriver, RefusesAScriptFileItCannotRead) {
  const FixtureFolder folder;
  struct Case {
    std::string script;
    const char* message;
  } cases[] = {
      {folder.path().string(), "it is a folder"},
      {(folder / "no-such-script").string(), "No such file or directory"},
  };
  for (const Case& c : cases) {
    // The path goes in as the argument and the script text stays empty. The fixture's function is
    // called directly because the cases name paths in this very folder.
    const DriverResult result = fw::runDriver(folder, c.script, "", false);
    EXPECT_EQ(result.status, 2) << c.script;
    EXPECT_NE(result.output.find("cannot read the script " + c.script + ": " + c.message), std::string::npos)
        << result.output;
  }
}

// A stream that gives one line and then fails, as a disk does with a bad block.
class FailingAfterOneLine : public std::streambuf {
 public:
  // The readable range stops before the terminating zero, so exactly six characters are given
  // before underflow is called.
  FailingAfterOneLine() { setg(line_, line_, line_ + sizeof line_ - 1); }

 protected:
  // The standard stream's reading functions catch this and set the bad bit, so the parser meets a
  // failed stream instead of an exception.
  int_type underflow() override { throw std::ios_base::failure("read error"); }

 private:
  char line_[7] = "key a\n";
};

TEST(HeadlessDriver, AReadErrorIsNotTheEndOfTheScript) {
  FailingAfterOneLine failing;
  std::istream input(&failing);
  const ScriptParse parsed = parseScript(input);
  // The first line was read whole, so the failure is put on the line after it.
  EXPECT_EQ(parsed.error, "line 2: the script could not be read to its end");
}

TEST(HeadlessDriver, ShowsBytesThatAreNoTextEscapedInItsMessages) {
  const DriverResult result = runDriver("", "\x1b[2J\xff\n", false);
  EXPECT_EQ(result.status, 2);
  EXPECT_NE(result.output.find("line 1: unknown command \"\\x1b[2J\\xff\""), std::string::npos)
      << result.output;
  // Looks through the whole output, not just the message, for a raw escape character.
  EXPECT_EQ(result.output.find('\x1b'), std::string::npos);
}

}  // namespace
}  // namespace fw
