/*
 * Drives the line editor with scripted keys and checks the text it leaves, the cells it shows, its
 * beeps and its box. Most tests go through edit, which sets the field up on a fresh run, feeds the
 * keys, calls editLine and gathers the outcome in an EditResult. The text goes in and comes out
 * through program.editText, while the box and the cursor have to be placed before the call.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "headless_fixture.h"
#include "platform/keys.h"
#include "shell/keyboard_input.h"

namespace fw {
namespace {

// One cell on the screen but three bytes in UTF-8, which is why the lengths below add 3 for it.
const std::string kBlock = "\u2588";

std::vector<std::string> chars(const std::string& text) {
  std::vector<std::string> keys;
  for (char c : text) keys.emplace_back(1, c);
  return keys;
}

struct EditResult {
  std::string text;
  std::string field;  // the 16 cells from the field position after the last key
  std::size_t beeps = 0;
};

EditResult edit(const std::string& initial, const std::vector<std::string>& keys) {
  HeadlessRun run;
  // No more at a time than the keyboard buffer keeps.
  for (std::size_t first = 0; first < keys.size(); first += kKeyBufferSize) {
    // Iterator offsets are signed, hence the casts; the smaller of buffer size and keys left keeps
    // the last batch from running past the end.
    const auto begin = keys.begin() + static_cast<std::ptrdiff_t>(first);
    run.host.pressKeys(
        {begin, begin + static_cast<std::ptrdiff_t>(std::min(kKeyBufferSize, keys.size() - first))});
  }
  run.host.advance(3600);
  Program& program = run.program;
  program.editText = initial;
  program.editBoxX = 266;
  program.editBoxY = 268;
  program.screen.locate(18, 35);
  editLine(program);
  EditResult result;
  result.text = program.editText;
  // Screen columns count from 1 and the string from 0, so column 35 is index 34.
  result.field = screenRow(program.screen, 18).substr(34);
  for (const auto& sound : run.host.sounds()) result.beeps += sound.beep;
  return result;
}

// Escape leaves the escape key itself as the text, which keeps giving up apart from an empty
// result confirmed with Enter.
TEST(EditLine, EditsByAppendingAndBackspacingOnly) {
  struct Case {
    const char* name;
    std::string initial;
    std::vector<std::string> keys;
    std::string text;
  } cases[] = {
      {"enter at once", "fretw.sup", {keys::enter}, "fretw.sup"},
      {"three backspaces and s n g",
       "fretw.sup",
       {keys::backspace, keys::backspace, keys::backspace, "s", "n", "g", keys::enter},
       "fretw.sng"},
      {"escape whatever was typed", "fretw.sup", {"a", "b", keys::escape}, keys::escape},
      {"backspace on an empty field", "", {keys::backspace, keys::backspace, "x", keys::enter}, "x"},
      {"control and extended keys do nothing",
       "ab",
       {keys::up, keys::function(1), keys::tab, std::string(1, '\x7f'), keys::enter},
       "ab"},
      {"an empty result", "a", {keys::backspace, keys::enter}, ""},
      {"blanks count", " 0", {"5", keys::enter}, " 05"},
  };
  for (const Case& c : cases) EXPECT_EQ(edit(c.initial, c.keys).text, c.text) << c.name;
}

TEST(EditLine, ShowsTheLastFifteenCharactersAndTheBlock) {
  const EditResult backspaced =
      edit("fretw.sup", {keys::backspace, keys::backspace, keys::backspace, keys::escape});
  // Three characters off "fretw.sup" leave 6 bytes of text, then 3 of the block and 2 blanks.
  EXPECT_EQ(backspaced.field.substr(0, 6 + 3 + 2), "fretw." + kBlock + "  ")
      << "the blank wipes the old block";

  auto typed = chars("abcdefghijklmnopqrst");
  typed.push_back(keys::enter);
  // Of the 20 letters the first five, a to e, move out of view, but the text keeps them all.
  const EditResult twenty = edit("", typed);
  EXPECT_EQ(twenty.text, "abcdefghijklmnopqrst");
  EXPECT_EQ(twenty.field.substr(0, 15 + 3), "fghijklmnopqrst" + kBlock);
}

TEST(EditLine, BeepsAtTheLimitOf256Characters) {
  std::vector<std::string> keys{"z", keys::backspace, keys::enter};
  // The field starts full, so the z is refused with the one beep. The backspace then takes a q;
  // had the z been appended, 256 would be left instead of 255.
  const EditResult result = edit(std::string(256, 'q'), keys);
  EXPECT_EQ(result.beeps, 1u);
  EXPECT_EQ(result.text, std::string(255, 'q'));
}

TEST(EditLine, DrawsItsBoxOnceInDarkGrey) {
  HeadlessRun run;
  run.host.pressKeys({keys::enter});
  run.host.advance(3600);
  Program& program = run.program;
  program.editBoxX = 315;
  program.editBoxY = 300;
  program.screen.locate(20, 41);
  editLine(program);
  // The corners lie 135 points across and 24 down from the box position, edges included, so x 451
  // is the first column outside. Only the first corner names its type; the others take it from
  // there.
  for (auto [x, y] : {std::pair{315, 300}, {450, 300}, {315, 324}, {450, 324}}) {
    EXPECT_EQ(program.screen.point(x, y), 8) << x << "," << y;
  }
  EXPECT_EQ(program.screen.point(451, 300), 0);
}

// The prompt is compared with its four leading blanks, which fill the 30 cells read from column
// 24.
TEST(WaitAnyKey, PromptsAndTakesAnyKeyIncludingExtendedOnes) {
  HeadlessRun run;
  run.host.pressKeys({keys::function(1)});
  run.host.advance(3600);
  waitAnyKey(run.program);
  EXPECT_EQ(run.text(20, 24, 30), "    hit any key to continue...");
  EXPECT_EQ(run.program.lastKey, keys::function(1));
}

}  // namespace
}  // namespace fw
