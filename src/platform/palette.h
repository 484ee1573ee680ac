/*
 * Names the 16 colour indices and holds the red, green and blue bytes of each, so a name serves as
 * the subscript into kPalette and the two must keep the same order. In an index, bit 0 stands for
 * blue, bit 1 for green and bit 2 for red, each at 0xAA. Bit 3 raises all three channels by 0x55.
 */
#pragma once

#include <array>
#include <cstdint>

namespace fw {

// Names of the 16 colour indices.
namespace colour {
constexpr int black = 0;
constexpr int blue = 1;
constexpr int green = 2;
constexpr int cyan = 3;
constexpr int red = 4;
constexpr int magenta = 5;
// The one entry off the bit pattern: 2 + 4 would give green 0xAA, but the table has 0x55.
constexpr int brown = 6;
constexpr int lightGrey = 7;
constexpr int darkGrey = 8;
constexpr int lightBlue = 9;
constexpr int lightGreen = 10;
constexpr int lightCyan = 11;
// 8 + 4: red is 0xAA + 0x55 = 0xFF, the other two 0x55.
constexpr int lightRed = 12;
constexpr int lightMagenta = 13;
constexpr int yellow = 14;
constexpr int white = 15;
}  // namespace colour

struct Rgb {
  std::uint8_t red, green, blue;
};

// The standard 16-colour palette: 0 black, 1 blue, ... 6 brown, 7 light grey, 8 dark grey, ... 15 white.
constexpr std::array<Rgb, 16> kPalette{{{0x00, 0x00, 0x00},
                                        {0x00, 0x00, 0xAA},
                                        {0x00, 0xAA, 0x00},
                                        {0x00, 0xAA, 0xAA},
                                        {0xAA, 0x00, 0x00},
                                        {0xAA, 0x00, 0xAA},
                                        {0xAA, 0x55, 0x00},
                                        {0xAA, 0xAA, 0xAA},
                                        {0x55, 0x55, 0x55},
                                        {0x55, 0x55, 0xFF},
                                        {0x55, 0xFF, 0x55},
                                        {0x55, 0xFF, 0xFF},
                                        {0xFF, 0x55, 0x55},
                                        {0xFF, 0x55, 0xFF},
                                        {0xFF, 0xFF, 0x55},
                                        {0xFF, 0xFF, 0xFF}}};

}  // namespace fw
