/*
 * Draws into an X11 window over SDL's own display connection, either by putting small images from
 * client memory or by having the server fill rectangles of one colour. open() takes a window only
 * if its pixels can be written directly, and gives null otherwise, as it does on builds without
 * X11. Pixels go in two steps: strip() lends memory to write in the form pixelValue() gives, then
 * put() sends a part of it. Both ways of drawing share one graphics context, and flush() pushes
 * out the requests Xlib still buffers.
 */
#include "x11_strips.h"

#include <SDL_syswm.h>

#include "x11_display.h"

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <bit>
#include <vector>
#endif

namespace fw::x11 {

#if defined(SDL_VIDEO_DRIVER_X11)

// The display and window are borrowed from SDL, while the gc and image are released here, so this
// must be destroyed while the display is still open.
struct Strips::Connection {
  Display* display = nullptr;
  Window window = 0;
  GC gc = nullptr;
  Visual* visual = nullptr;
  int depth = 0;
  unsigned long redMask = 0;
  unsigned long greenMask = 0;
  unsigned long blueMask = 0;
  XImage* image = nullptr;  // the strip; its data is `pixels`, ours
  std::vector<std::uint8_t> pixels;
  std::vector<XRectangle> rectangles;

  void dropImage() {
    if (image == nullptr) return;
    image->data = nullptr;  // ours, not Xlib's to free
    XDestroyImage(image);
    image = nullptr;
  }
};

namespace {

// An 8-bit channel scaled into a visual's mask.
unsigned long toMask(std::uint8_t value, unsigned long mask) {
  // An empty mask has no lowest set bit: the shift would equal the type's width, which is
  // undefined.
  if (mask == 0) return 0;
  const int shift = std::countr_zero(mask);
  const unsigned long top = mask >> shift;
  // Adding 127 rounds to nearest: for mask 0x7E0 the shift is 5 and top 63, so 128 becomes 8191 /
  // 255 = 32, stored as 0x400.
  return ((static_cast<unsigned long>(value) * top + 127) / 255) << shift;
}

}  // namespace

std::unique_ptr<Strips> Strips::open(SDL_Window* window) {
  SDL_SysWMinfo info{};
  // SDL checks this version before it fills in the rest.
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return nullptr;
  Display* display = info.info.x11.display;
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(display, info.info.x11.window, &attributes) == 0) return nullptr;
  Visual* visual = attributes.visual;
  // SDL itself picks a direct-colour visual where there is one (for gamma ramps) and writes its
  // pixels by the channel masks, as for true colour.
  if (visual == nullptr || (visual->c_class != TrueColor && visual->c_class != DirectColor) ||
      attributes.depth < 15) {
    return nullptr;
  }
  // The strip is written in the program's byte order, so the server must take images in it.
  const int native = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
  if (ImageByteOrder(display) != native) return nullptr;
  // Storage size can differ from depth, as depth 24 is often kept in 32 bits. It stays 0 when no
  // format matches, which the check below refuses.
  int bitsPerPixel = 0;
  int count = 0;
  if (XPixmapFormatValues* formats = XListPixmapFormats(display, &count)) {
    for (int i = 0; i < count; ++i)
      if (formats[i].depth == attributes.depth) bitsPerPixel = formats[i].bits_per_pixel;
    XFree(formats);
  }
  if (bitsPerPixel != 16 && bitsPerPixel != 24 && bitsPerPixel != 32) return nullptr;

  std::unique_ptr<Strips> strips(new Strips());
  strips->x_ = std::make_unique<Connection>();
  Connection& x = *strips->x_;
  x.display = display;
  x.window = info.info.x11.window;
  x.visual = visual;
  x.depth = attributes.depth;
  x.redMask = visual->red_mask;
  x.greenMask = visual->green_mask;
  x.blueMask = visual->blue_mask;
  x.gc = XCreateGC(display, x.window, 0, nullptr);
  if (x.gc == nullptr) return nullptr;
  strips->bytesPerPixel_ = bitsPerPixel / 8;
  return strips;
}

Strips::~Strips() {
  if (!x_) return;
  x_->dropImage();
  if (x_->gc != nullptr) XFreeGC(x_->display, x_->gc);
}

std::uint32_t Strips::pixelValue(std::uint8_t red, std::uint8_t green, std::uint8_t blue) const {
  return static_cast<std::uint32_t>(toMask(red, x_->redMask) | toMask(green, x_->greenMask) |
                                    toMask(blue, x_->blueMask));
}

// The memory is reused, old pixels included, until a request exceeds it in either direction; the
// pointer from earlier calls is then dead.
std::uint8_t* Strips::strip(int width, int height, int& pitch) {
  Connection& x = *x_;
  if (x.image == nullptr || x.image->width < width || x.image->height < height) {
    x.dropImage();
    x.image = XCreateImage(x.display, x.visual, static_cast<unsigned>(x.depth), ZPixmap, 0, nullptr,
                           static_cast<unsigned>(width), static_cast<unsigned>(height), 32, 0);
    if (x.image == nullptr) return nullptr;
    // Xlib pads each row to 32 bits, so 101 pixels of 16 bits take 204 bytes, not 202.
    x.pixels.assign(static_cast<std::size_t>(x.image->bytes_per_line) * static_cast<std::size_t>(height), 0);
    x.pixels.shrink_to_fit();
    x.image->data = reinterpret_cast<char*>(x.pixels.data());
  }
  pitch = x.image->bytes_per_line;
  return x.pixels.data();
}

// Xlib has copied or sent the pixels by the time this returns, so the strip can be refilled at
// once.
void Strips::put(int x, int y, int width, int height) {
  if (x_->image == nullptr) return;
  XPutImage(x_->display, x_->window, x_->gc, x_->image, 0, 0, x, y, static_cast<unsigned>(width),
            static_cast<unsigned>(height));
}

void Strips::fillRectangles(std::uint32_t pixel, std::span<const SDL_Rect> rectangles) {
  Connection& x = *x_;
  x.rectangles.clear();
  for (const SDL_Rect& r : rectangles) {
    // Sizes become unsigned below, where a width of -1 would turn into 65535.
    if (r.w <= 0 || r.h <= 0) continue;
    x.rectangles.push_back({static_cast<short>(r.x), static_cast<short>(r.y),
                            static_cast<unsigned short>(r.w), static_cast<unsigned short>(r.h)});
  }
  if (x.rectangles.empty()) return;
  XSetForeground(x.display, x.gc, pixel);
  XFillRectangles(x.display, x.window, x.gc, x.rectangles.data(), static_cast<int>(x.rectangles.size()));
}

void Strips::flush() {
  XFlush(x_->display);
  // Notes the request number right after the flush, so that eventsHeld() need not read the
  // connection again until more requests are made.
  flushed();
}

#else

struct Strips::Connection {};

std::unique_ptr<Strips> Strips::open(SDL_Window*) {
  return nullptr;
}
Strips::~Strips() = default;
std::uint32_t Strips::pixelValue(std::uint8_t, std::uint8_t, std::uint8_t) const {
  return 0;
}
std::uint8_t* Strips::strip(int, int, int&) {
  return nullptr;
}
void Strips::put(int, int, int, int) {}
void Strips::fillRectangles(std::uint32_t, std::span<const SDL_Rect>) {}
void Strips::flush() {}

#endif

}  // namespace fw::x11
