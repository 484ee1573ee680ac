#pragma once

#include <string>

#include "platform/screen.h"

namespace fw {

// Reads the screen back as text by matching each 8 x 16 cell against the font.
// A cell of colour 0 only reads as a blank; a cell that is exactly one glyph in colour 15 on 0 reads
// as that glyph's character (UTF-8 for the codes that are not plain ASCII); anything else reads "?".
std::string screenCellText(const Screen& screen, int row, int column);
// One text row, 80 cells; row 1..30.
std::string screenRow(const Screen& screen, int row);
// The PC character code of a cell, or -1 when the cell is not exactly one glyph in colour 15 on 0.
int screenCellCode(const Screen& screen, int row, int column);
// UTF-8 text of one code of the PC character set.
std::string cp437ToUtf8(int code);

}  // namespace fw
