#pragma once

#include <cstddef>

namespace fw {

struct Program;

// Waits for one key and leaves it in lastKey.
void waitKey(Program& program);
// The characters of its text the line editor shows: the last ones, the block after them.
constexpr std::size_t kEditLineShown = 15;

// The one-line editor: edits editText at the cursor, in a box at (editBoxX, editBoxY) unless
// editBoxX is -1; on return editText holds the text, or the Escape character alone if cancelled.
// It holds 256 characters whatever it shows; a field with less room than 15 characters and the
// block shows fewer of them.
void editLine(Program& program, std::size_t shown = kEditLineShown);
// "hit any key to continue..." and one key.
void waitAnyKey(Program& program);

}  // namespace fw
