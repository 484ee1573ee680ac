/*
 * Turns pixels back into characters by running the font backwards. A cell's pixels are packed into
 * a glyph picture, the picture is looked up in a map from pictures to codes, and the code becomes
 * UTF-8. The row reader joins the cell texts, so every result rests on the exact match made for a
 * cell.
 */
#include "platform/screen_text.h"

#include <map>

#include "platform/cp437.h"
#include "platform/font.h"

namespace fw {

namespace {

// Glyph picture to code. Where two codes share a picture the plain ASCII one wins, so a blank
// reads as a space, not as code 0 or 255.
const std::map<Glyph, int>& glyphCodes() {
  static const std::map<Glyph, int> codes = [] {
    std::map<Glyph, int> map;
    const auto& font = screenFont();
    // emplace keeps the entry already there, so the order of these loops decides which code wins a
    // shared picture.
    for (int code = 32; code <= 126; ++code) map.emplace(font[code], code);
    for (int code = 128; code <= 255; ++code) map.emplace(font[code], code);
    for (int code = 1; code <= 31; ++code) map.emplace(font[code], code);
    map.emplace(font[127], 127);
    return map;
  }();
  return codes;
}

}  // namespace

std::string cp437ToUtf8(int code) {
  const std::uint32_t unicode = kCp437ToUnicode[code & 255];
  std::string text;
  if (unicode < 0x80) {
    text += static_cast<char>(unicode);
  } else if (unicode < 0x800) {
    text += static_cast<char>(0xC0 | (unicode >> 6));
    text += static_cast<char>(0x80 | (unicode & 0x3F));
  } else {
    // Three bytes reach up to U+FFFF: 0x2588 becomes E2 96 88.
    text += static_cast<char>(0xE0 | (unicode >> 12));
    text += static_cast<char>(0x80 | ((unicode >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (unicode & 0x3F));
  }
  return text;
}

int screenCellCode(const Screen& screen, int row, int column) {
  const int left = (column - 1) * kCellWidth;
  const int top = (row - 1) * kCellHeight;
  Glyph picture{};
  for (int y = 0; y < kCellHeight; ++y) {
    std::uint8_t bits = 0;
    for (int x = 0; x < kCellWidth; ++x) {
      const int colour = screen.point(left + x, top + y);
      if (colour == kTextColour) {
        // The leftmost pixel goes to the high bit, so a row with just its first two pixels lit
        // gives 0xC0.
        bits = static_cast<std::uint8_t>(bits | (0x80 >> x));
      } else if (colour != kBackgroundColour) {
        return -1;
      }
    }
    picture[y] = bits;
  }
  const auto& codes = glyphCodes();
  const auto found = codes.find(picture);
  return found == codes.end() ? -1 : found->second;
}

std::string screenCellText(const Screen& screen, int row, int column) {
  const int code = screenCellCode(screen, row, column);
  // A real question mark gives the same text; screenCellCode tells them apart, with 63 against -1.
  if (code < 0) return "?";
  return cp437ToUtf8(code);
}

std::string screenRow(const Screen& screen, int row) {
  std::string text;
  // The string can be longer than 80 bytes, since some characters take two or three.
  for (int column = 1; column <= kTextColumns; ++column) text += screenCellText(screen, row, column);
  return text;
}

}  // namespace fw
