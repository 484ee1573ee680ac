// The window program hears: SDL's disk audio driver feeds a file of plucks to its capture device at
// a sound card's pace, and a listened scale runs to its report. Run under xvfb-run.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/screen.h"
#include "platform/screen_text.h"
#include "pluck_signal.h"
#include "window_fixture.h"

namespace {

using namespace fw::window_test;

std::string trimmed(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

TEST_F(WindowProgram, ListensToAScaleFromTheCaptureDevice) {
  // Half a second of silence, then C major on the guitar with a wrong note (F#) where F is asked.
  std::vector<float> signal(fw::kInputRateHz / 2, 0.0f);
  const int played[] = {9, 11, 13, 15, 14, 16, 18, 20, 21};
  for (std::size_t k = 0; k < std::size(played); ++k) {
    const std::vector<float> pluck =
        fw::karplusStrongPluck(fw::noteFrequencyHz(played[k]), 0.5, static_cast<std::uint32_t>(k + 1));
    signal.insert(signal.end(), pluck.begin(), pluck.end());
  }
  signal.resize(signal.size() + fw::kInputRateHz * 3, 0.0f);  // then the room is quiet
  {
    std::ofstream in(directory_ / "in.raw", std::ios::binary);
    in.write(reinterpret_cast<const char*>(signal.data()),
             static_cast<std::streamsize>(signal.size() * sizeof(float)));
  }
  Child program(FRETWISE_APP_BINARY, directory_,
                {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILEIN=in.raw", "SDL_DISKAUDIOFILE=out.raw"});
  const std::string window = findWindow();
  ASSERT_FALSE(window.empty()) << program.errors();
  ASSERT_TRUE(passStartUp(window)) << program.errors();
  sendKeys(window, "s l");

  // The report comes once the last note is heard, some five seconds in.
  fw::Screen screen;
  std::vector<std::string> report;
  const auto until = std::chrono::steady_clock::now() + 30s;
  while (std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(200ms);
    ASSERT_TRUE(readWindowScreen(window, screen));
    if (trimmed(fw::screenRow(screen, 12).substr(25, 32)).rfind("Notes:", 0) == 0) {
      for (int row = 12; row <= 15; ++row)
        report.push_back(trimmed(fw::screenRow(screen, row).substr(25, 32)));
      break;
    }
  }
  ASSERT_EQ(report.size(), 4u) << program.errors();
  for (const std::string& line : report) std::printf("report: %s\n", line.c_str());
  EXPECT_EQ(report[0], "Notes:          8");
  EXPECT_EQ(report[1], "Wrong notes:    1");
  // From the start of listening to the last note, whose pluck starts 4.5 s into the file: the
  // driver hands over its first buffers at once and the rest at a card's pace.
  double seconds = 0;
  ASSERT_EQ(std::sscanf(report[2].c_str(), "Time:           %lf s", &seconds), 1) << report[2];
  EXPECT_GT(seconds, 4.0);
  EXPECT_LT(seconds, 6.5);
  sendKeys(window, "x e q y");
  EXPECT_EQ(program.waitForExit(kProgramEnds), 0) << program.errors();
}

}  // namespace
