// Runs the fretwise-headless binary itself, as a user of the driver would.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace fw {
namespace {

struct Result {
  int status = -1;
  std::string output;
};

Result runDriver(const std::string& arguments, const std::string& script) {
  const auto scriptFile = std::filesystem::temp_directory_path() /
                          ("fretwise-cli-" + std::to_string(::getpid()) + "-" +
                           ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".txt");
  std::ofstream(scriptFile) << script;
  const std::string command =
      std::string(FRETWISE_HEADLESS_BINARY) + " " + arguments + " < " + scriptFile.string() + " 2>&1";
  Result result;
  FILE* pipe = popen(command.c_str(), "r");
  std::array<char, 4096> buffer{};
  while (std::fgets(buffer.data(), buffer.size(), pipe) != nullptr) result.output += buffer.data();
  const int status = pclose(pipe);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::filesystem::remove(scriptFile);
  return result;
}

TEST(HeadlessDriver, RunsTheProgramFromAScriptAndEndsAsTheUserAsked) {
  const Result result = runDriver("--time 08:30:00", "# a comment\n\nkey a\ntext\nkey q\nkey q Y y\n");
  EXPECT_EQ(result.status, 0);
  EXPECT_NE(result.output.find("0.000 text\n"), std::string::npos) << result.output;
  EXPECT_NE(result.output.find("? ?   Fretwise 2.1   "), std::string::npos) << result.output;
  EXPECT_NE(result.output.find("\n20 "), std::string::npos);
  EXPECT_EQ(result.output.substr(result.output.size() - 15), "0.000 end quit\n") << result.output;
}

TEST(HeadlessDriver, WaitsMoveTheProgramTimeAndTheScriptEndsTheRun) {
  const Result result = runDriver("", "wait 2.5\nkey x\npixel 160 120\nstate\n");
  EXPECT_EQ(result.status, 0);
  EXPECT_NE(result.output.find("2.500 pixel 160 120 4\n"), std::string::npos) << result.output;
  EXPECT_NE(result.output.find("2.500 state\nspeed=150\n"), std::string::npos) << result.output;
  EXPECT_NE(result.output.find("\nmodeKey=x\n"), std::string::npos) << result.output;
  EXPECT_NE(result.output.find("2.500 end script\n"), std::string::npos) << result.output;
}

TEST(HeadlessDriver, WritesScreenshots) {
  const auto shot =
      std::filesystem::temp_directory_path() / ("fretwise-cli-shot-" + std::to_string(::getpid()) + ".png");
  const Result result = runDriver("", "shot " + shot.string() + "\n");
  EXPECT_EQ(result.status, 0) << result.output;
  ASSERT_TRUE(std::filesystem::exists(shot));
  std::ifstream png(shot, std::ios::binary);
  char signature[8] = {};
  png.read(signature, 8);
  EXPECT_EQ(std::string(signature + 1, 3), "PNG");
  std::filesystem::remove(shot);
}

TEST(HeadlessDriver, RefusesAScriptItCannotReadNamingTheLine) {
  struct Case {
    const char* script;
    const char* message;
  } cases[] = {
      {"key a\nkey nosuchkey\n", "line 2"},
      {"wait soon\n", "line 1"},
      {"text\n\n# fine\nfly\n", "line 4"},
      {"pixel 1\n", "line 1"},
  };
  for (const Case& c : cases) {
    const Result result = runDriver("", c.script);
    EXPECT_EQ(result.status, 2) << c.script;
    EXPECT_NE(result.output.find(c.message), std::string::npos) << result.output;
  }
  EXPECT_EQ(runDriver("--bogus", "").status, 2);
  EXPECT_EQ(runDriver("--time 25:00:00", "").status, 2);
  EXPECT_EQ(runDriver("--help", "").status, 0);
}

}  // namespace
}  // namespace fw
