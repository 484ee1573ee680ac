#pragma once

namespace fw {

struct Program;

// Waits for one key and leaves it in lastKey.
void waitKey(Program& program);
// The one-line editor: edits editText at the cursor, in a box at (editBoxX, editBoxY) unless
// editBoxX is -1; on return editText holds the text, or the Escape character alone if cancelled.
void editLine(Program& program);
// "hit any key to continue..." and one key.
void waitAnyKey(Program& program);

}  // namespace fw
