// Looks at the window program's window for the tests that drive it from outside (the sound server's,
// in Python): prints its screen as text, 30 lines of 80 cells read through the program's own font
// as the headless tests read theirs, writes it as a PNG of the program's own size, or closes the
// window as a window manager's close button does.
//
//   fretwise_window_probe text WINDOW | shot WINDOW FILE | close WINDOW   (DISPLAY names the X server)

#include <cstdio>
#include <string>
#include <string_view>

#include "platform/screen.h"
#include "platform/screen_text.h"
#include "png_writer.h"
#include "window_fixture.h"

int main(int argc, char** argv) {
  const std::string_view action = argc > 1 ? argv[1] : "";
  if (argc != (action == "shot" ? 4 : 3)) {
    std::fprintf(stderr, "usage: fretwise_window_probe text WINDOW | shot WINDOW FILE | close WINDOW\n");
    return 2;
  }
  const std::string window = argv[2];
  if (action == "close") {
    fw::window_test::closeWindow(window);
    return 0;
  }
  fw::Screen screen;
  if (!fw::window_test::readWindowScreen(window, screen)) {
    std::fprintf(stderr, "fretwise_window_probe: window %s cannot be read\n", window.c_str());
    return 1;
  }
  if (action == "shot") return fw::writeScreenPng(screen, argv[3]) ? 0 : 1;
  for (int row = 1; row <= 30; ++row) std::printf("%s\n", fw::screenRow(screen, row).c_str());
  return 0;
}
