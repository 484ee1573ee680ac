// Full screen on a bare X server, with no window manager to ask: the program covers the screen
// itself and gives the window back as it was.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "window_fixture.h"

namespace {

using namespace fw::window_test;

// A screen where the window (twice the picture) and full screen (three times) differ in scale and
// place: 640 x 480 at 3 is 1920 x 1440, centred at (40, 30).
constexpr char kScreen[] = "2000x1500x24";
constexpr int kFullScale = 3;
constexpr int kFullLeft = 40;
constexpr int kFullTop = 30;

// The picture on the screen at the full-screen scale: the main menu's frame, and the far corners
// of the red box, so a picture pushed off the screen or cut off fails.
bool screenShowsWholePicture(const std::string& display) {
  const auto at = [&](int x, int y) {
    return pixel("0", kFullLeft + kFullScale * x, kFullTop + kFullScale * y, display);
  };
  return showsMainMenu("0", kFullScale, kFullLeft, kFullTop, display) && at(480, 360) == 0xAA0000 &&
         at(160, 120) == 0xAA0000 && at(481, 361) == 0x000000 && pixel("0", kFullLeft - 1, 0, display) == 0;
}

bool waitFor(const std::function<bool()>& condition) {
  const auto until = std::chrono::steady_clock::now() + kWindowAppears;
  while (std::chrono::steady_clock::now() < until) {
    if (condition()) return true;
    std::this_thread::sleep_for(50ms);
  }
  return false;
}

TEST_F(WindowProgram, FullScreenWithoutAWindowManagerShowsTheWholePictureAndGivesTheWindowBack) {
  VirtualDisplay display(kScreen);
  ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
  const std::string x = display.name();
  Child program(FRETWISE_APP_BINARY, directory_, {display.environment()});
  const std::string window = findWindow(x);
  ASSERT_FALSE(window.empty()) << program.errors();
  ASSERT_TRUE(passStartUp(window, x)) << program.errors();
  const std::string windowed = windowPlace(window, x);
  EXPECT_EQ(windowed, "+360+270 1280x960");

  for (const char* key : {"F11", "alt+Return"}) {
    sendKeys(window, key, x);
    EXPECT_TRUE(waitFor([&] { return windowPlace(window, x) == "+0+0 2000x1500"; }))
        << key << ": " << windowPlace(window, x);
    EXPECT_TRUE(waitFor([&] { return screenShowsWholePicture(x); })) << key;

    sendKeys(window, key, x);
    EXPECT_TRUE(waitFor([&] { return windowPlace(window, x) == windowed; }))
        << key << ": " << windowPlace(window, x);
    EXPECT_TRUE(waitFor([&] { return showsMainMenu(window, 2, 0, 0, x); })) << key;
  }
  sendKeys(window, "q y", x);
  EXPECT_EQ(program.waitForExit(kProgramEnds), 0) << program.errors();
}

}  // namespace
