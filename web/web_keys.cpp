/*
 * Tries a browser key name as a named key, then as F1 to F10, then as one printable ASCII
 * character; a name that fits none gives an empty string.
 */
#include "web_keys.h"

#include <array>
#include <utility>

#include "platform/keys.h"

namespace fw {

namespace {

const std::array<std::pair<std::string_view, const std::string*>, 14> kNamedKeys{{
    {"Enter", &keys::enter},
    {"Escape", &keys::escape},
    {"Backspace", &keys::backspace},
    {"Tab", &keys::tab},
    {"ArrowUp", &keys::up},
    {"ArrowDown", &keys::down},
    {"ArrowLeft", &keys::left},
    {"ArrowRight", &keys::right},
    {"Home", &keys::home},
    {"End", &keys::end},
    {"PageUp", &keys::pageUp},
    {"PageDown", &keys::pageDown},
    {"Insert", &keys::insert},
    {"Delete", &keys::del},
}};

}  // namespace

std::string pcKeyCode(const BrowserKey& key) {
  for (const auto& [name, code] : kNamedKeys)
    if (key.key == name) return *code;
  // "F1" .. "F10".
  if (key.key.size() >= 2 && key.key.size() <= 3 && key.key[0] == 'F') {
    int n = 0;
    for (const char c : key.key.substr(1)) {
      if (c < '0' || c > '9') return "";
      // "F10" makes n 1, then 10; "F11" ends at 11 and is turned down below.
      n = n * 10 + (c - '0');
    }
    return n >= 1 && n <= 10 ? keys::function(n) : "";
  }
  // Modifiers count only here, so Ctrl+Enter has already returned as Enter.
  if (key.key.size() == 1 && key.key[0] >= 32 && key.key[0] <= 126 && !key.ctrl && !key.alt && !key.meta)
    return std::string(key.key);
  return "";
}

// WebHost::keyDown asks this first, since pcKeyCode would give Alt+Enter as plain Enter.
bool isFullScreenKey(const BrowserKey& key) {
  return key.key == "F11" || (key.alt && key.key == "Enter");
}

}  // namespace fw
