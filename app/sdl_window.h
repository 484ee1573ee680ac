#pragma once

#include <SDL_events.h>
#include <SDL_video.h>

#include <array>
#include <bitset>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "fill_runs.h"
#include "platform/screen.h"
#include "x11_strips.h"
#include "x11_timed_requests.h"

struct SDL_Surface;

namespace fw {

// The window could not be opened: there is no display, or it refused us.
class NoDisplay : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The window or the display went away under the program (destroyed by another client, the
// connection lost); the program cannot go on.
class DisplayLost : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// SDL's video and event subsystems, up for as long as this lives. Throws NoDisplay when there is
// no display to open a window on.
class SdlVideo {
 public:
  SdlVideo();
  ~SdlVideo();
  SdlVideo(const SdlVideo&) = delete;
  SdlVideo& operator=(const SdlVideo&) = delete;
};

// The program's one window, showing the 640 x 480 picture scaled by the largest whole number that
// fits and centred on black.
//
// On X11 the picture goes to the X server in strips of a few rows (x11_strips.h), never a
// window-sized image, and what changed since it was last shown mostly as rectangles of one colour
// for the server to fill (fill_runs.h); elsewhere into the window's own surface, the bands that
// changed. No GPU stack either way: a picture this small costs less to copy than a 3D driver costs
// to load.
class SdlWindow {
 public:
  // Opens the window at twice the picture's size when the desktop has room for it; throws
  // NoDisplay when there is no window to be had.
  explicit SdlWindow(const std::string& title);
  ~SdlWindow();
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;

  void setTitle(const std::string& title);

  // Pixel rows of the picture that may differ from what the window shows; the others are known
  // to be the same and are not even compared.
  using Rows = std::bitset<kScreenHeight>;

  // Shows the picture: what changed since the last show, or all of it when the window lost what it
  // showed (exposed, resized, a new surface). Returns the number of rectangles sent to the display,
  // 0 when the window showed this picture already.
  int show(const Screen::Pixels& picture, const Rows& rows = Rows().set());
  // Where the display can be handed pictures ahead (x11_timed_requests.h): shows the picture when
  // the steady clock reaches `steadySeconds` (std::chrono::steady_clock's seconds), after those
  // handed over before it. What is handed over goes out with the next flush().
  bool showsAhead() const { return timed_ != nullptr; }
  int showAt(const Screen::Pixels& picture, const Rows& rows, double steadySeconds);
  // The pictures handed over ahead are shown now, each over the one before.
  void showAheadNow();
  void flush();
  // Shows again, all of it, the picture shown last.
  void refresh() {
    invalidate();
    show(shown_);
  }
  // The window's picture was lost or moved: the next show draws it all.
  void invalidate() { wholePictureDue_ = true; }
  bool needsWholePicture() const { return wholePictureDue_; }

  // A window event of this window; throws DisplayLost when the window is gone.
  void handleWindowEvent(const SDL_WindowEvent& event);
  // F11: the whole display, or back to the window as it was.
  void toggleFullScreen();

  // One refresh of the display the window is on.
  double framePeriodSeconds() const { return framePeriodSeconds_; }
  std::uint32_t id() const { return SDL_GetWindowID(window_); }
  SDL_Window* sdlWindow() const { return window_; }

 private:
  // Where the picture goes in the surface, and at what scale.
  struct Placement {
    int scale = 1;
    int left = 0;
    int top = 0;
  };

  void readRefreshRate();
  bool attachSurface();
  void drawRows(int firstRow, int endRow, int firstColumn, int endColumn, const Screen::Pixels& picture);
  // Draws the rows into memory that holds the window's pixels from (originX, originY) on.
  void drawRowsInto(int firstRow, int endRow, int firstColumn, int endColumn, const Screen::Pixels& picture,
                    std::uint8_t* target, int pitch, int originX, int originY);
  // Sends what changed to the X server, as rectangles it fills where that is less to send than
  // the pixels; returns how many rectangles were sent.
  int sendChanges(const Screen::Pixels& picture, const Rows& rows, bool flushNow);
  int present(const Screen::Pixels& picture, const Rows& rows, bool flushNow);
  // The surface is compared and drawn in bands of one text row: a note's marks, its name and the
  // clock each touch a few of them.
  static constexpr int kBandRows = kCellHeight;
  // Draws the bands that changed into the surface; returns how many, their window rectangles in
  // `changed`.
  int drawChangedBands(const Screen::Pixels& picture, const Rows& rows,
                       std::array<SDL_Rect, kScreenHeight / kBandRows>& changed);
  // The black around the picture, on the X server.
  void fillBars();
  int bytesPerPixel() const;
  SDL_Rect windowRect(int firstRow, int endRow, int firstColumn, int endColumn) const;

  SDL_Window* window_ = nullptr;
  std::unique_ptr<x11::Strips> strips_;        // on X11; otherwise the surface
  std::unique_ptr<x11::TimedRequests> timed_;  // on X11, where the server can hold requests
  FillRuns fills_;
  std::vector<SDL_Rect> fillRects_;
  SDL_Surface* surface_ = nullptr;
  int surfaceWidth_ = 0;
  int surfaceHeight_ = 0;
  Placement placement_;
  std::array<std::uint32_t, 16> surfaceColours_{};
  bool wholePictureDue_ = true;
  Screen::Pixels shown_{};  // the picture the window shows now
  std::vector<std::uint8_t> scaledRow_;
  double framePeriodSeconds_ = 1.0 / 60.0;

  // Full screen made by hand, where no window manager would do it: the window's place before.
  bool fullScreen_ = false;
  bool fullScreenByHand_ = false;
  SDL_Rect windowedBounds_{};
};

}  // namespace fw
