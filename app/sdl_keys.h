#pragma once

#include <SDL_keyboard.h>

#include <string>
#include <vector>

namespace fw {

// SDL's keys as the program knows them: PC key codes (see platform/keys.h).

// The PC key code of a key that types no text, or "" when the key is not one the program knows
// (printable characters come as text input, so that every layout types them its own way).
std::string pcKeyCode(SDL_Keycode key, Uint16 modifiers);

// F11 and Alt+Enter: the window's own keys, which never reach the program.
bool isFullScreenKey(const SDL_Keysym& key);

// The keys typed as text: single-byte printable characters only. The bytes of other UTF-8
// characters are all 128 or more, so a character outside ASCII drops out whole.
std::vector<std::string> typedKeys(const char* utf8);

}  // namespace fw
