// The page's keys as the program gets them: the browser's key names to PC key codes.

#include "web_keys.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/keys.h"

namespace fw {
namespace {

TEST(WebKeys, BrowserKeysBecomeThePcKeysTheWindowGives) {
  struct Case {
    BrowserKey key;
    std::string code;
  };
  const Case cases[] = {
      {{"a"}, "a"},
      {{"A"}, "A"},  // Shift types capitals, as in the window
      {{"+"}, "+"},
      {{" "}, keys::space},
      {{"~"}, "~"},
      {{"Enter"}, keys::enter},
      {{"Escape"}, keys::escape},
      {{"Backspace"}, keys::backspace},
      {{"Tab"}, keys::tab},
      {{"ArrowUp"}, keys::up},  // also the keypad's 8 with Num Lock off
      {{"ArrowDown"}, keys::down},
      {{"ArrowLeft"}, keys::left},
      {{"ArrowRight"}, keys::right},
      {{"Home"}, keys::home},
      {{"End"}, keys::end},
      {{"PageUp"}, keys::pageUp},
      {{"PageDown"}, keys::pageDown},
      {{"Insert"}, keys::insert},
      {{"Delete"}, keys::del},
      {{"F1"}, keys::function(1)},
      {{"F10"}, keys::function(10)},
      // Keys the program does not know, and letters with Ctrl, Alt or the system key held.
      {{"F11"}, ""},
      {{"F12"}, ""},
      {{"F1x"}, ""},
      {{"Shift"}, ""},
      {{"Clear"}, ""},  // the keypad's 5 with Num Lock off
      {{"é"}, ""},
      {{"a", true}, ""},
      {{"a", false, true}, ""},
      {{"a", false, false, true}, ""},
      {{"Enter", true}, keys::enter},
  };
  for (const Case& c : cases) EXPECT_EQ(pcKeyCode(c.key), c.code) << c.key.key;
}

TEST(WebKeys, F11AndAltEnterAreThePagesOwn) {
  EXPECT_TRUE(isFullScreenKey({"F11"}));
  EXPECT_TRUE(isFullScreenKey({"Enter", false, true}));
  EXPECT_FALSE(isFullScreenKey({"Enter"}));
  EXPECT_FALSE(isFullScreenKey({"F10"}));
}

}  // namespace
}  // namespace fw
