// Picture and sound together: while a scale plays, each note's marks reach the window when its
// sound reaches the listener, not when the program queues the note ahead of time. Read from the
// window program's present trace (FRETWISE_PRESENT_TRACE), with the sound going through SDL's disk
// driver at a sound card's pace.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "window_fixture.h"

namespace {

using namespace fw::window_test;

constexpr double kFramesPerMillisecond = 48.0;
// A quarter note at the start-up speed of 150 beats a minute, in frames.
constexpr double kQuarterFrames = 19200;
// How close a note's picture must come to its sound: within one display frame at 60 Hz, which a
// machine busy with other work still keeps. A picture timed by what the device has taken rather
// than by what is heard comes a buffer (43 ms) early, and one timed by the note's queueing earlier
// still. How close it comes on a quiet machine is the benchmark's (make bench).
constexpr double kToleranceMilliseconds = 1000.0 / 60;

struct Present {
  double seconds = 0;
  double audibleFrame = 0;
  long long framesTaken = 0;
  long long onsetFrame = -1;
};

// The trace's presents of pictures drawn for a sound, in order.
std::vector<Present> notePresents(const std::string& trace) {
  std::vector<Present> found;
  std::istringstream lines(trace);
  for (std::string line; std::getline(lines, line);) {
    Present p;
    if (line.empty() || line[0] == '#') continue;
    if (std::sscanf(line.c_str(), "%lf %lf %lld %lld", &p.seconds, &p.audibleFrame, &p.framesTaken,
                    &p.onsetFrame) == 4 &&
        p.onsetFrame >= 0)
      found.push_back(p);
  }
  return found;
}

TEST_F(WindowProgram, EachNotesMarksAppearWhenItsSoundIsHeard) {
  // More notes for a measurement: FRETWISE_TEST_SCALE_NOTES=200.
  const char* wanted = std::getenv("FRETWISE_TEST_SCALE_NOTES");
  const std::size_t notes = wanted != nullptr ? std::strtoul(wanted, nullptr, 10) : 20;
  const fs::path trace = directory_ / "trace.txt";
  Child program(FRETWISE_APP_BINARY, directory_,
                {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + (directory_ / "sound.raw").string(),
                 "FRETWISE_PRESENT_TRACE=" + trace.string()});
  const std::string window = findWindow();
  ASSERT_FALSE(window.empty()) << program.errors();
  ASSERT_TRUE(passStartUp(window)) << program.errors();
  sendKeys(window, "s p");
  const auto until = std::chrono::steady_clock::now() + kWindowAppears + std::chrono::seconds(notes / 2);
  while (notePresents(readFile(trace)).size() < notes && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(100ms);
  closeWindow(window);
  EXPECT_EQ(program.waitForExit(kProgramEnds), 0) << program.errors();

  const std::vector<Present> presents = notePresents(readFile(trace));
  ASSERT_GE(presents.size(), notes);
  std::vector<double> offsets;
  for (std::size_t i = 0; i < notes; ++i) {
    const Present& p = presents[i];
    // One picture for every note, the notes a quarter apart: none skipped, none shown twice.
    if (i > 0) {
      EXPECT_NEAR(static_cast<double>(p.onsetFrame - presents[i - 1].onsetFrame), kQuarterFrames, 1)
          << "note " << i;
    }
    // Never before the note's sound has gone to the device, and within the tolerance of its being
    // heard.
    EXPECT_GE(p.framesTaken, p.onsetFrame) << "note " << i;
    const double offset = (p.audibleFrame - static_cast<double>(p.onsetFrame)) / kFramesPerMillisecond;
    EXPECT_LE(std::abs(offset), kToleranceMilliseconds) << "note " << i;
    offsets.push_back(offset);
  }
  std::vector<double> sorted = offsets;
  std::sort(sorted.begin(), sorted.end());
  const double worst = std::abs(sorted.front()) > std::abs(sorted.back()) ? sorted.front() : sorted.back();
  std::printf("picture minus sound over %zu notes: median %+.2f ms, worst %+.2f ms\n", offsets.size(),
              sorted[sorted.size() / 2], worst);
}

}  // namespace
