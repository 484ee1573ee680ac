// Pictures handed to the X server ahead of their moments (x11_timed_requests.h), in a window of the
// host's own under Xvfb: one is shown at its moment and not before, one held far ahead is shown at
// once when what is held back is let go.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/palette.h"
#include "platform/screen.h"
#include "sdl_window.h"
#include "window_fixture.h"
// Last: Xlib's macros (None, Bool) would clash with GoogleTest's names.
#include <SDL_syswm.h>

namespace {

using namespace fw::window_test;

double steadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Waits, up to `bound`, until the window shows `rgb` at (x, y).
bool showsWithin(const std::string& window, int x, int y, std::uint32_t rgb,
                 std::chrono::milliseconds bound) {
  const auto until = std::chrono::steady_clock::now() + bound;
  do {
    if (pixel(window, x, y) == rgb) return true;
    std::this_thread::sleep_for(10ms);
  } while (std::chrono::steady_clock::now() < until);
  return false;
}

TEST_F(WindowProgram, APictureHandedOverAheadWaitsForItsMomentOrALetGo) {
  fw::SdlVideo video;
  fw::SdlWindow window("Fretwise");
  if (!window.showsAhead()) GTEST_SKIP() << "the X server cannot hold requests (no SYNC extension)";
  SDL_SysWMinfo info{};
  SDL_VERSION(&info.version);
  ASSERT_EQ(SDL_GetWindowWMInfo(window.sdlWindow(), &info), SDL_TRUE);
  const std::string id = std::to_string(info.info.x11.window);

  fw::Screen screen;
  window.show(screen.pixels());
  ASSERT_TRUE(showsWithin(id, 2 * 100, 2 * 50, 0x000000, 10s));

  struct Case {
    const char* what;
    int colour;
    std::uint32_t rgb;
    double aheadSeconds;
    bool letGo;
  } cases[] = {
      {"a moment ahead, shown then", fw::colour::red, 0xAA0000, 0.5, false},
      {"a minute ahead, shown when let go", fw::colour::cyan, 0x00AAAA, 60, true},
  };
  for (const Case& c : cases) {
    for (int y = 40; y < 60; ++y) screen.line(80, y, 120, y, c.colour);
    const double at = steadySeconds() + c.aheadSeconds;
    window.showAt(screen.pixels(), fw::SdlWindow::Rows().set(), at);
    window.flush();
    std::this_thread::sleep_for(200ms);
    if (steadySeconds() < at - 0.05) {
      EXPECT_NE(pixel(id, 2 * 100, 2 * 50), c.rgb) << c.what << ": shown early";
    }
    if (c.letGo) window.showAheadNow();
    EXPECT_TRUE(showsWithin(id, 2 * 100, 2 * 50, c.rgb, 10s)) << c.what;
  }
}

}  // namespace
