#pragma once

#include <array>
#include <cstdint>

namespace fw {

// One 8 x 16 glyph: 16 rows, the top row first, the leftmost pixel in the high bit.
using Glyph = std::array<std::uint8_t, 16>;

// The screen font: all 256 codes of the PC character set (code 219 the full block, code 14 the
// music-note sign), built from GNU Unifont when the program is compiled.
const std::array<Glyph, 256>& screenFont();

}  // namespace fw
