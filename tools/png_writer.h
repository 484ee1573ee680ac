#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/screen.h"

namespace fw {

// Writes the screen as an 8-bit palette PNG in the program's 16 colours. False if it cannot.
bool writeScreenPng(const Screen& screen, const std::string& fileName);

// The same for any picture in the program's colours, given row by row as colour indices (pictures cut
// from the screen, such as the icon). False if it cannot, or if the pixels do not fill the picture.
bool writePalettePng(std::span<const std::uint8_t> pixels, int width, int height,
                     const std::string& fileName);

// Reads back a 640 x 480 palette PNG such as writeScreenPng makes, as colour indices. False if the
// file cannot be read or is not such a picture; `pixels` is then left unchanged.
bool readScreenPng(const std::string& fileName, Screen::Pixels& pixels);

}  // namespace fw
