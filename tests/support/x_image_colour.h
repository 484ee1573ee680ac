#pragma once
// The colour of a pixel read back from the X server, whatever the visual's channel masks.

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdint>

namespace fw::test {

// The pixel at (x, y) of an image as 0xRRGGBB, each channel scaled from its mask to 8 bits.
inline std::uint32_t imageColour(XImage* image, int x, int y) {
  const unsigned long value = XGetPixel(image, x, y);
  const auto channel = [value](unsigned long mask) {
    if (mask == 0) return 0u;
    unsigned long bits = value & mask;
    while ((mask & 1) == 0) {
      mask >>= 1;
      bits >>= 1;
    }
    return static_cast<unsigned>(bits * 255 / mask);
  };
  return channel(image->red_mask) << 16 | channel(image->green_mask) << 8 | channel(image->blue_mask);
}

}  // namespace fw::test
