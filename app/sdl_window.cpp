#include "sdl_window.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

#include "platform/palette.h"
#include "x11_display.h"

namespace fw {

namespace {

// Room a window manager takes for the title bar and borders, on top of the picture.
constexpr int kDecorationWidth = 8;
constexpr int kDecorationHeight = 48;
// Rows of the picture in one strip sent to the X server: at the largest scale of a 4K screen a
// strip of 2560 x 16 pixels, 160 KB.
constexpr int kStripRows = 4;
// What a rectangle filled by the X server costs to send, in bytes; a changed row whose runs of one
// colour would cost more than its pixels is sent as pixels.
constexpr int kFillBytes = 16;

// Writes one pixel value of the surface's size (1 to 4 bytes) in the surface's byte order.
void storePixel(std::uint8_t* at, std::uint32_t value, int bytesPerPixel) {
  switch (bytesPerPixel) {
    case 4:
      std::memcpy(at, &value, 4);
      break;
    case 2: {
      const auto half = static_cast<std::uint16_t>(value);
      std::memcpy(at, &half, 2);
      break;
    }
    case 1:
      *at = static_cast<std::uint8_t>(value);
      break;
    default:  // three bytes, as SDL packs them
      for (int i = 0; i < bytesPerPixel; ++i) {
        const int shift = SDL_BYTEORDER == SDL_LIL_ENDIAN ? 8 * i : 8 * (bytesPerPixel - 1 - i);
        at[i] = static_cast<std::uint8_t>(value >> shift);
      }
      break;
  }
}

// First and one-past-last column where two rows of the picture differ; equal when they do not.
// Eight pixels at a time: the rod of the pendulum changes a few dozen rows every step.
std::pair<int, int> changedColumns(const std::uint8_t* now, const std::uint8_t* before) {
  static_assert(kScreenWidth % 8 == 0);
  const auto word = [](const std::uint8_t* at) {
    std::uint64_t value = 0;
    std::memcpy(&value, at, 8);
    return value;
  };
  int first = 0;
  while (first < kScreenWidth && word(now + first) == word(before + first)) first += 8;
  if (first == kScreenWidth) return {0, 0};
  int end = kScreenWidth;
  while (word(now + end - 8) == word(before + end - 8)) end -= 8;
  // Down to the pixel within the words that differ.
  while (now[first] == before[first]) ++first;
  while (now[end - 1] == before[end - 1]) --end;
  return {first, end};
}

}  // namespace

SdlVideo::SdlVideo() {
  SDL_SetHint(SDL_HINT_APP_NAME, "Fretwise");  // how sound servers and desktops list us
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  // The window's own surface, never a texture standing in for it: SDL would otherwise bring up a
  // 3D driver (and, without a GPU, a software rasteriser with a thread per core) to show it.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // Wayland cannot be reached without its runtime directory or an explicit socket; trying it
  // anyway only puts the library's complaint on stderr beside our own message.
  if (SDL_getenv("SDL_VIDEODRIVER") == nullptr && SDL_getenv("XDG_RUNTIME_DIR") == nullptr &&
      SDL_getenv("WAYLAND_DISPLAY") == nullptr) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11,KMSDRM");
  }
  x11::takeOverDisplayErrors();
  // Only what the program uses: with the joystick or sensor subsystems up, SDL would wake every
  // millisecond to poll them instead of sleeping in the OS. Sound comes up on its own, so that a
  // failing audio system leaves the window working.
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    throw NoDisplay(std::string("no display to open a window on (") + SDL_GetError() + ")");
  }
  // Without a display SDL falls back to drawing into memory, a window nobody sees; that is a
  // missing display unless asked for by name (SDL_VIDEODRIVER, as the tests do).
  const std::string driver = SDL_GetCurrentVideoDriver();
  const char* requested = SDL_getenv("SDL_VIDEODRIVER");
  if ((driver == "offscreen" || driver == "dummy") && (requested == nullptr || driver != requested)) {
    SDL_Quit();
    throw NoDisplay("no display to open a window on (is DISPLAY or WAYLAND_DISPLAY set?)");
  }
}

SdlVideo::~SdlVideo() {
  SDL_Quit();
}

SdlWindow::SdlWindow(const std::string& title) {
  // Twice the size when the desktop has room for it with the window's frame.
  int scale = 1;
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w >= 2 * kScreenWidth + kDecorationWidth &&
      usable.h >= 2 * kScreenHeight + kDecorationHeight) {
    scale = 2;
  }
  window_ =
      SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kScreenWidth * scale,
                       kScreenHeight * scale, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (window_ == nullptr) throw NoDisplay(std::string("cannot open a window: ") + SDL_GetError());
  SDL_SetWindowMinimumSize(window_, kScreenWidth, kScreenHeight);
  strips_ = x11::Strips::open(window_);
  if (strips_) timed_ = x11::TimedRequests::open(window_);
  if (!attachSurface()) {
    const std::string why = SDL_GetError();
    SDL_DestroyWindow(window_);
    throw NoDisplay("cannot draw in the window: " + why);
  }
  readRefreshRate();
}

SdlWindow::~SdlWindow() {
  timed_.reset();  // what is held back goes first: SDL may wait for the server on the way
  SDL_DestroyWindow(window_);
}

void SdlWindow::setTitle(const std::string& title) {
  SDL_SetWindowTitle(window_, title.c_str());
}

int SdlWindow::bytesPerPixel() const {
  return strips_ ? strips_->bytesPerPixel() : surface_->format->BytesPerPixel;
}

bool SdlWindow::attachSurface() {
  if (strips_) {
    // SDL keeps the size from the server's notices: asking the server would wait for its answer.
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(window_, &width, &height);
    if (width <= 0 || height <= 0) return false;
    if (width == surfaceWidth_ && height == surfaceHeight_) return true;
    surfaceWidth_ = width;
    surfaceHeight_ = height;
  } else {
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (surface == nullptr) return false;
    if (surface == surface_ && surface->w == surfaceWidth_ && surface->h == surfaceHeight_) return true;
    surface_ = surface;
    surfaceWidth_ = surface->w;
    surfaceHeight_ = surface->h;
  }
  // The largest whole-number scale that fits, centred with black bars. A window smaller than the
  // picture (only where a window manager overrides the minimum size) shows its middle.
  placement_.scale = std::max(1, std::min(surfaceWidth_ / kScreenWidth, surfaceHeight_ / kScreenHeight));
  placement_.left = (surfaceWidth_ - kScreenWidth * placement_.scale) / 2;
  placement_.top = (surfaceHeight_ - kScreenHeight * placement_.scale) / 2;
  for (std::size_t i = 0; i < surfaceColours_.size(); ++i) {
    surfaceColours_[i] =
        strips_ ? strips_->pixelValue(kPalette[i].red, kPalette[i].green, kPalette[i].blue)
                : SDL_MapRGB(surface_->format, kPalette[i].red, kPalette[i].green, kPalette[i].blue);
  }
  scaledRow_.assign(static_cast<std::size_t>(kScreenWidth) * placement_.scale * bytesPerPixel(), 0);
  wholePictureDue_ = true;
  return true;
}

int SdlWindow::show(const Screen::Pixels& picture, const Rows& rows) {
  return present(picture, rows, true);
}

int SdlWindow::showAt(const Screen::Pixels& picture, const Rows& rows, double steadySeconds) {
  if (!timed_) return show(picture, rows);
  timed_->holdUntil(steadySeconds);
  return present(picture, rows, false);
}

void SdlWindow::showAheadNow() {
  if (timed_) timed_->cancel();
}

void SdlWindow::flush() {
  if (strips_) strips_->flush();
}

int SdlWindow::present(const Screen::Pixels& picture, const Rows& rows, bool flushNow) {
  if (!attachSurface()) return 0;  // the window has no surface now; the next show tries again
  int sent = 1;
  const bool locked = !strips_ && SDL_MUSTLOCK(surface_);
  if (locked) SDL_LockSurface(surface_);
  if (wholePictureDue_) {
    if (strips_) {
      fillBars();
      drawRows(0, kScreenHeight, 0, kScreenWidth, picture);
      if (flushNow) strips_->flush();
    } else {
      SDL_FillRect(surface_, nullptr, surfaceColours_[colour::black]);
      drawRows(0, kScreenHeight, 0, kScreenWidth, picture);
      if (locked) SDL_UnlockSurface(surface_);
      SDL_UpdateWindowSurface(window_);
    }
  } else {
    if (strips_) {
      sent = sendChanges(picture, rows, flushNow);
    } else {
      std::array<SDL_Rect, kScreenHeight / kBandRows> changed{};
      sent = drawChangedBands(picture, rows, changed);
      if (locked) SDL_UnlockSurface(surface_);
      if (sent > 0) SDL_UpdateWindowSurfaceRects(window_, changed.data(), sent);
    }
  }
  if (wholePictureDue_ || rows.all()) {
    shown_ = picture;
  } else {
    // Only the rows that may have changed: a pendulum's step touches a few dozen of 480.
    for (int y = 0; y < kScreenHeight; ++y) {
      if (!rows.test(static_cast<std::size_t>(y))) continue;
      const std::size_t row = static_cast<std::size_t>(y) * kScreenWidth;
      std::memcpy(shown_.data() + row, picture.data() + row, kScreenWidth);
    }
  }
  wholePictureDue_ = false;
  return sent;
}

int SdlWindow::sendChanges(const Screen::Pixels& picture, const Rows& rows, bool flushNow) {
  const int pixelBytes = placement_.scale * placement_.scale * bytesPerPixel();
  int sent = 0;
  for (int y = 0; y < kScreenHeight; ++y) {
    if (!rows.test(static_cast<std::size_t>(y))) continue;
    const std::uint8_t* row = picture.data() + static_cast<std::size_t>(y) * kScreenWidth;
    const auto [first, end] = changedColumns(row, shown_.data() + static_cast<std::size_t>(y) * kScreenWidth);
    if (first == end) continue;
    if (!fills_.addRow(y, row, first, end, (end - first) * pixelBytes / kFillBytes)) {
      drawRows(y, y + 1, first, end, picture);
      ++sent;
    }
  }
  const std::vector<FillRect>& fills = fills_.finish();
  for (int colour = 0; colour < 16; ++colour) {
    fillRects_.clear();
    for (const FillRect& f : fills)
      if (f.colour == colour) fillRects_.push_back(windowRect(f.top, f.bottom, f.left, f.right));
    if (fillRects_.empty()) continue;
    strips_->fillRectangles(surfaceColours_[static_cast<std::size_t>(colour)], fillRects_);
  }
  sent += static_cast<int>(fills.size());
  if (sent > 0 && flushNow) strips_->flush();
  return sent;
}

int SdlWindow::drawChangedBands(const Screen::Pixels& picture, const Rows& rows,
                                std::array<SDL_Rect, kScreenHeight / kBandRows>& changed) {
  int count = 0;
  for (int band = 0; band < kScreenHeight; band += kBandRows) {
    int first = kScreenWidth;
    int end = 0;
    for (int y = band; y < band + kBandRows; ++y) {
      if (!rows.test(static_cast<std::size_t>(y))) continue;
      const std::size_t row = static_cast<std::size_t>(y) * kScreenWidth;
      const auto [rowFirst, rowEnd] = changedColumns(picture.data() + row, shown_.data() + row);
      if (rowFirst == rowEnd) continue;
      first = std::min(first, rowFirst);
      end = std::max(end, rowEnd);
    }
    if (first >= end) continue;
    drawRows(band, band + kBandRows, first, end, picture);
    changed[static_cast<std::size_t>(count++)] = windowRect(band, band + kBandRows, first, end);
  }
  return count;
}

void SdlWindow::fillBars() {
  const int width = kScreenWidth * placement_.scale;
  const int height = kScreenHeight * placement_.scale;
  const std::uint32_t black = surfaceColours_[colour::black];
  const int right = placement_.left + width;
  const int bottom = placement_.top + height;
  const SDL_Rect bars[] = {{0, 0, surfaceWidth_, placement_.top},
                           {0, bottom, surfaceWidth_, surfaceHeight_ - bottom},
                           {0, placement_.top, placement_.left, height},
                           {right, placement_.top, surfaceWidth_ - right, height}};
  strips_->fillRectangles(black, bars);
}

void SdlWindow::drawRows(int firstRow, int endRow, int firstColumn, int endColumn,
                         const Screen::Pixels& picture) {
  if (!strips_) {
    drawRowsInto(firstRow, endRow, firstColumn, endColumn, picture,
                 static_cast<std::uint8_t*>(surface_->pixels), surface_->pitch, 0, 0);
    return;
  }
  const int scale = placement_.scale;
  const int clipLeft = std::max(0, placement_.left + firstColumn * scale);
  const int clipRight = std::min(surfaceWidth_, placement_.left + endColumn * scale);
  if (clipLeft >= clipRight) return;
  for (int first = firstRow; first < endRow; first += kStripRows) {
    const int end = std::min(endRow, first + kStripRows);
    const int top = std::max(0, placement_.top + first * scale);
    const int bottom = std::min(surfaceHeight_, placement_.top + end * scale);
    if (top >= bottom) continue;
    int pitch = 0;
    std::uint8_t* strip = strips_->strip(clipRight - clipLeft, kStripRows * scale, pitch);
    if (strip == nullptr) return;
    drawRowsInto(first, end, firstColumn, endColumn, picture, strip, pitch, clipLeft, top);
    strips_->put(clipLeft, top, clipRight - clipLeft, bottom - top);
  }
}

void SdlWindow::drawRowsInto(int firstRow, int endRow, int firstColumn, int endColumn,
                             const Screen::Pixels& picture, std::uint8_t* target, int pitch, int originX,
                             int originY) {
  const int scale = placement_.scale;
  const int bytesPerPixel = this->bytesPerPixel();
  // The span of the window the columns land on, clipped to it.
  const int spanLeft = placement_.left + firstColumn * scale;
  const int clipLeft = std::max(0, spanLeft);
  const int clipRight = std::min(surfaceWidth_, placement_.left + endColumn * scale);
  if (clipLeft >= clipRight) return;
  for (int y = firstRow; y < endRow; ++y) {
    // One row of the picture, scaled across, then copied down scale times.
    std::uint8_t* out = scaledRow_.data();
    const std::uint8_t* in = picture.data() + static_cast<std::size_t>(y) * kScreenWidth;
    for (int x = firstColumn; x < endColumn; ++x) {
      const std::uint32_t value = surfaceColours_[in[x] & 15u];
      for (int i = 0; i < scale; ++i, out += bytesPerPixel) storePixel(out, value, bytesPerPixel);
    }
    const std::uint8_t* from =
        scaledRow_.data() + static_cast<std::size_t>(clipLeft - spanLeft) * bytesPerPixel;
    const auto bytes = static_cast<std::size_t>(clipRight - clipLeft) * bytesPerPixel;
    for (int i = 0; i < scale; ++i) {
      const int surfaceRow = placement_.top + y * scale + i;
      if (surfaceRow < 0 || surfaceRow >= surfaceHeight_) continue;
      std::memcpy(target + static_cast<std::size_t>(surfaceRow - originY) * static_cast<std::size_t>(pitch) +
                      static_cast<std::size_t>(clipLeft - originX) * bytesPerPixel,
                  from, bytes);
    }
  }
}

SDL_Rect SdlWindow::windowRect(int firstRow, int endRow, int firstColumn, int endColumn) const {
  const int scale = placement_.scale;
  const SDL_Rect span{placement_.left + firstColumn * scale, placement_.top + firstRow * scale,
                      (endColumn - firstColumn) * scale, (endRow - firstRow) * scale};
  const SDL_Rect surface{0, 0, surfaceWidth_, surfaceHeight_};
  SDL_Rect clipped{};
  SDL_IntersectRect(&span, &surface, &clipped);
  return clipped;
}

void SdlWindow::handleWindowEvent(const SDL_WindowEvent& event) {
  switch (event.event) {
    case SDL_WINDOWEVENT_DISPLAY_CHANGED:
      readRefreshRate();
      invalidate();
      break;
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      invalidate();
      break;
    default:
      break;
  }
}

void SdlWindow::toggleFullScreen() {
  if (!fullScreen_) {
    if (x11::windowManagerMakesFullScreen(window_)) {
      SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
    } else {
      // Nobody would answer SDL's request to the window manager: cover the display ourselves and
      // remember the window's place to give it back.
      SDL_Rect display{};
      if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window_)), &display) != 0) return;
      SDL_GetWindowPosition(window_, &windowedBounds_.x, &windowedBounds_.y);
      SDL_GetWindowSize(window_, &windowedBounds_.w, &windowedBounds_.h);
      SDL_SetWindowPosition(window_, display.x, display.y);
      SDL_SetWindowSize(window_, display.w, display.h);
      SDL_RaiseWindow(window_);
      fullScreenByHand_ = true;
    }
    SDL_ShowCursor(SDL_DISABLE);
    fullScreen_ = true;
  } else {
    if (fullScreenByHand_) {
      SDL_SetWindowSize(window_, windowedBounds_.w, windowedBounds_.h);
      SDL_SetWindowPosition(window_, windowedBounds_.x, windowedBounds_.y);
      fullScreenByHand_ = false;
    } else {
      SDL_SetWindowFullscreen(window_, 0);
    }
    SDL_ShowCursor(SDL_ENABLE);
    fullScreen_ = false;
  }
  readRefreshRate();
  invalidate();
}

void SdlWindow::readRefreshRate() {
  SDL_DisplayMode mode{};
  const int display = SDL_GetWindowDisplayIndex(window_);
  const bool known = display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0;
  framePeriodSeconds_ = 1.0 / (known ? mode.refresh_rate : 60);
}

}  // namespace fw
