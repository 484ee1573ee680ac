#include <algorithm>
#include <cstdint>
#include <exception>
#include <sstream>
#include <string>

#include "fixture_files.h"
#include "fuzz_targets.h"
#include "headless_host.h"
#include "headless_script.h"
#include "platform/program_end.h"
#include "program_invariants.h"
#include "shell/program.h"
#include "top/startup.h"

namespace fw::fuzz {

namespace {

constexpr double kLongestWaitSeconds = 30;
constexpr double kTimeCapSeconds = 600;
// Host calls in a row without the clock moving: far more than any screen makes between two waits.
constexpr long kMostCallsWithoutTime = 1'000'000;

// The headless host with a ceiling on program time and a watch for a program that goes round
// without waiting: every call the program makes is counted.
class CappedHost : public HeadlessHost {
 public:
  using HeadlessHost::HeadlessHost;

  std::string pollKey() override {
    watch();
    return HeadlessHost::pollKey();
  }
  void waitForKey(double deadlineSeconds) override {
    watch();
    HeadlessHost::waitForKey(deadlineSeconds);
  }
  void sleepUntil(double deadlineSeconds) override {
    watch();
    HeadlessHost::sleepUntil(deadlineSeconds);
  }
  void play(std::string_view macro, std::span<const Tone> tones) override {
    watch();
    HeadlessHost::play(macro, tones);
  }
  void beep() override {
    watch();
    HeadlessHost::beep();
  }

 private:
  void watch() {
    const double time = monotonicSeconds();
    check(time >= lastTime_, "program time went backwards");
    if (time > lastTime_) {
      lastTime_ = time;
      callsWithoutTime_ = 0;
    }
    check(++callsWithoutTime_ < kMostCallsWithoutTime, "the program goes round without waiting");
    if (time > kTimeCapSeconds) throw ProgramEnd{ProgramEnd::Reason::scriptEnded, "time cap"};
  }

  double lastTime_ = 0;
  long callsWithoutTime_ = 0;
};

// Discards what the looks print.
class NullBuffer : public std::streambuf {
 protected:
  int_type overflow(int_type c) override { return c; }
};

}  // namespace

void headlessScript(const std::uint8_t* data, std::size_t size) {
  std::istringstream input(std::string(reinterpret_cast<const char*>(data), size));
  ScriptParse parsed = parseScript(input);
  if (!parsed.error.empty()) return;
  // No files are written from here, and no wait is long.
  std::erase_if(parsed.commands, [](const ScriptCommand& c) { return c.kind == ScriptCommand::Kind::shot; });
  for (ScriptCommand& command : parsed.commands)
    command.seconds = std::min(command.seconds, kLongestWaitSeconds);

  const FixtureFolder folder;
  CappedHost host;
  Program program(host);
  program.fileFolder = folder.path();
  NullBuffer discard;
  std::ostream out(&discard);
  HeadlessRunOptions options;
  options.folder = folder.path();
  scriptCommands(host, program, parsed.commands, options, out);
  try {
    runProgram(program);
  } catch (const ProgramEnd& end) {
    check(end.reason != ProgramEnd::Reason::stop, "a fatal stop: " + end.message);
  } catch (const std::exception& error) {
    check(false, std::string("an exception out of the program: ") + error.what());
  }
  const std::string broken = brokenInvariant(program, {});
  check(broken.empty(), broken);
}

}  // namespace fw::fuzz
