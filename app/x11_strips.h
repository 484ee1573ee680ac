#pragma once

#include <SDL_video.h>

#include <cstdint>
#include <memory>
#include <span>

namespace fw::x11 {

// The window's picture sent to the X server in strips of a few rows, straight through Xlib, instead
// of through a window-sized image: at 3840 x 2160 such an image alone holds 32 MB, a strip a few
// hundred KB. Requests are flushed, never waited on, so a step of the pendulum costs one write to
// the server and no round trip.
//
// Only for a window on X11 whose visual is true or direct colour in the program's own byte order; open()
// gives nothing otherwise, and the window draws through SDL's window surface.
class Strips {
 public:
  static std::unique_ptr<Strips> open(SDL_Window* window);
  ~Strips();
  Strips(const Strips&) = delete;
  Strips& operator=(const Strips&) = delete;

  int bytesPerPixel() const { return bytesPerPixel_; }
  // The pixel value of a colour, 8 bits a channel.
  std::uint32_t pixelValue(std::uint8_t red, std::uint8_t green, std::uint8_t blue) const;

  // Memory for a strip of width x height pixels, rows `pitch` bytes apart; valid until the next call.
  std::uint8_t* strip(int width, int height, int& pitch);
  // Sends the strip's width x height pixels to (x, y) of the window.
  void put(int x, int y, int width, int height);
  // Fills rectangles of the window with one pixel value; empty ones are left out.
  void fillRectangles(std::uint32_t pixel, std::span<const SDL_Rect> rectangles);
  // Sends what was put on its way, without waiting for it.
  void flush();

 private:
  Strips() = default;
  struct Connection;
  std::unique_ptr<Connection> x_;
  int bytesPerPixel_ = 4;
};

}  // namespace fw::x11
