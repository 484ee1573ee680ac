#pragma once

namespace fw {

struct Program;

// Clears the screen and draws the double frame every menu, dialog and message is drawn on. The text
// area inside it is rows 10 to 21, columns 24 to 57.
void drawMenuFrame(Program& program);

}  // namespace fw
