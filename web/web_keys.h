#pragma once

#include <string>
#include <string_view>

namespace fw {

// The browser's keys as the program knows them: PC key codes (see platform/keys.h), as the window
// program has them.

struct BrowserKey {
  std::string_view key;  // KeyboardEvent.key: "a", "Enter", "ArrowUp", "F3", ...
  bool ctrl = false;
  bool alt = false;
  bool meta = false;
};

// The program's key for a key pressed in the page, or "" when it is none the program knows.
// Printable ASCII characters come as typed, so every layout types them its own way; with Ctrl,
// Alt or the system key held a letter types nothing, as in the window. The keypad with Num Lock
// off reports itself as the cursor keys, which the browser already names so.
std::string pcKeyCode(const BrowserKey& key);

// F11 and Alt+Enter: the page's own keys for full screen, which never reach the program.
bool isFullScreenKey(const BrowserKey& key);

}  // namespace fw
