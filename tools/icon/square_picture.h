#pragma once

#include <cstdint>
#include <vector>

#include "platform/screen.h"

namespace fw {

// A square part of the screen, by its top left pixel and its side in pixels.
struct ScreenSquare {
  int x = 0;
  int y = 0;
  int side = 0;
};

// True when the square lies wholly on the screen and holds at least one pixel.
bool onScreen(const ScreenSquare& square);

// The square scaled to size x size pixels, row by row, without smoothing: each pixel takes the colour
// of the screen pixel under its centre, so the picture keeps the screen's hard edges and its 16
// colours. Empty when the square is not on the screen or the size is below 1.
std::vector<std::uint8_t> scaledSquare(const Screen::Pixels& screen, const ScreenSquare& square, int size);

}  // namespace fw
