/*
 * Prints text on the pixel screen and reads it back cell by cell through the screen readers, which
 * return UTF-8. Rows and columns count from 1, while substr counts bytes from 0, so column 30 is
 * offset 29. The tests cover the glyphs, the cursor's movement, wrapping at column 80 and
 * overprinting.
 */
#include "platform/screen_text.h"

#include <gtest/gtest.h>

#include "platform/font.h"
#include "platform/screen.h"

namespace fw {
namespace {

TEST(ScreenFont, HasTheFullBlockTheNoteSignAndPlainLetters) {
  const auto& font = screenFont();
  for (auto row : font[219]) EXPECT_EQ(row, 0xFF);
  for (int code : {0, 32, 255}) {
    for (auto row : font[code]) EXPECT_EQ(row, 0) << code;
  }
  int notePixels = 0;
  // Counts the lit pixels of the glyph, to show that it is not blank.
  for (auto row : font[14]) notePixels += __builtin_popcount(row);
  EXPECT_GT(notePixels, 10);
  EXPECT_NE(font['A'], font['B']);
  EXPECT_EQ(cp437ToUtf8(14), "\u266B");
  EXPECT_EQ(cp437ToUtf8(219), "\u2588");
  EXPECT_EQ(cp437ToUtf8('e'), "e");
}

TEST(ScreenText, PrintsWholeCellsAtTheCursorAndReadsThemBack) {
  Screen screen;
  screen.box(0, 0, 639, 479, 3);
  screen.locate(13, 30);
  screen.print(" s --> Scales Practice");
  EXPECT_EQ(screenRow(screen, 13).substr(29, 22), " s --> Scales Practice");
  EXPECT_EQ(screen.cursorRow(), 13);
  // 22 characters from column 30 fill columns 30 to 51.
  EXPECT_EQ(screen.cursorColumn(), 52);
  // A cell with anything but one glyph in white on black reads as "?".
  EXPECT_EQ(screenCellText(screen, 1, 1), "?");
  EXPECT_EQ(screenCellText(screen, 5, 5), " ");

  screen.locate(2, 2);
  screen.print(std::string("F") + static_cast<char>(14) + static_cast<char>(219));
  // Seven bytes are three cells: one for the letter and three for each of the two signs.
  EXPECT_EQ(screenRow(screen, 2).substr(1, 7), "F\u266B\u2588");
  EXPECT_EQ(screenCellCode(screen, 2, 3), 14);
}

TEST(ScreenText, EndingTheLineAndRunningPastColumn80) {
  Screen screen;
  screen.locate(9, 51);
  screen.print("G ");
  screen.endLine();
  EXPECT_EQ(screen.cursorRow(), 10);
  EXPECT_EQ(screen.cursorColumn(), 1);

  screen.locate(4, 78);
  screen.print("abcde");
  // Columns 78 to 80 take three letters, and the other two go on in the next row.
  EXPECT_EQ(screenRow(screen, 4).substr(77), "abc");
  EXPECT_EQ(screenRow(screen, 5).substr(0, 2), "de");

  screen.locate(30, 80);
  screen.print("xy");
  EXPECT_EQ(screen.cursorRow(), 30) << "row 30 is the last row";
}

TEST(ScreenText, NumbersOverwriteOnlyTheirOwnCells) {
  Screen screen;
  screen.locate(4, 50);
  screen.printNumber(150);
  screen.locate(4, 50);
  screen.printNumber(-3);
  // The new text covers three cells of " 150 " and leaves its last two, "0 ", in place.
  EXPECT_EQ(screenRow(screen, 4).substr(49, 5), "-3 0 ") << "the format is a fixed blank after the digits";
  screen.locate(4, 50);
  screen.printNumber(151);
  EXPECT_EQ(screenRow(screen, 4).substr(49, 5), " 151 ");
}

}  // namespace
}  // namespace fw
