#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace fw {

struct Program;

// The dialogs that set one setting each, opened from the options menu (the keyshift dialog also
// picks the metronome's note). Each returns after one accepted choice or Escape, leaving its screen
// for the caller to draw over.
void directionDialog(Program& program);
void octavesDialog(Program& program);
// The keyshift typed as a number 0 to 11; a refused entry is offered again until accepted or Escape.
void keyshiftDialog(Program& program);

// A whole number typed at (row, column) of the screen, the field offering `offered` (nothing offered
// when it is 0): the number the text starts with, a fraction dropped, 0 for a text that is no number.
// Nothing when the entry is left with Escape.
std::optional<int> wholeNumberEntry(Program& program, int row, int column, int offered);

// The first line of a text for a row of `width` cells, broken at its last blank that fits (the blank
// is dropped) or, with none, after `width` characters; `text` is left with the rest.
std::string_view takeLine(std::string_view& text, std::size_t width);

}  // namespace fw
