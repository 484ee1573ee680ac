/*
 * Saves pictures made of palette indices as PNG files through libpng, and reads a screen picture
 * back into indices. Writing a screen goes through the general palette writer, which stores one
 * byte a pixel beside the sixteen colours of kPalette. Reading takes the indices as they stand and
 * does not compare the file's colours with that palette.
 */
#include "png_writer.h"

#include <png.h>

#include <cstdio>
#include <memory>

#include "platform/palette.h"

namespace fw {

bool writeScreenPng(const Screen& screen, const std::string& fileName) {
  return writePalettePng(screen.pixels(), kScreenWidth, kScreenHeight, fileName);
}

bool writePalettePng(std::span<const std::uint8_t> pixels, int width, int height,
                     const std::string& fileName) {
  // Rows lie one after another without padding, so a 4 by 2 picture needs exactly 8 pixels.
  // Checking before the file is opened matters, since "wb" empties an existing one.
  if (width <= 0 || height <= 0 || pixels.size() != static_cast<std::size_t>(width) * height) return false;
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(fileName.c_str(), "wb"), &std::fclose);
  if (!file) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  // An error in a later libpng call jumps back here with a nonzero value, so this one branch
  // cleans up for both cases; the file closes itself.
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file.get());
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_color palette[16];
  for (int i = 0; i < 16; ++i) palette[i] = {kPalette[i].red, kPalette[i].green, kPalette[i].blue};
  png_set_PLTE(png, info, palette, 16);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) {
    png_write_row(png, const_cast<png_bytep>(pixels.data() + static_cast<std::size_t>(y) * width));
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Flushing brings out a failure to write the last buffered bytes, which the close in the deleter
  // would not report.
  return std::fflush(file.get()) == 0;
}

bool readScreenPng(const std::string& fileName, Screen::Pixels& pixels) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(fileName.c_str(), "rb"), &std::fclose);
  if (!file) return false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  // Filled in place and copied out only once the whole picture has been read.
  auto picture = std::make_unique<Screen::Pixels>();
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_init_io(png, file.get());
  png_read_info(png, info);
  // The size must match exactly because the rows go into a buffer of fixed size, and one pass over
  // them suffices only without interlacing.
  if (png_get_image_width(png, info) != kScreenWidth || png_get_image_height(png, info) != kScreenHeight ||
      png_get_color_type(png, info) != PNG_COLOR_TYPE_PALETTE ||
      png_get_interlace_type(png, info) != PNG_INTERLACE_NONE) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  // Palette indices of fewer bits are widened to one byte each; the indices are the colours.
  png_set_packing(png);
  png_read_update_info(png, info);
  for (int y = 0; y < kScreenHeight; ++y) png_read_row(png, picture->data() + y * kScreenWidth, nullptr);
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  pixels = *picture;
  return true;
}

}  // namespace fw
