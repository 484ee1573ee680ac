/*
 * Turns SDL key events into the strings SdlHost queues for the program. A key press is tested with
 * isFullScreenKey first and goes to pcKeyCode only if that declines it; text input comes
 * separately through typedKeys. The functions keep no state.
 */
#include "sdl_keys.h"

#include "platform/keys.h"

namespace fw {

std::string pcKeyCode(SDL_Keycode key, Uint16 modifiers) {
  // Modifiers are ignored here, so Alt+Enter would come back as plain enter if the caller had not
  // tested isFullScreenKey before.
  switch (key) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return keys::enter;
    case SDLK_ESCAPE:
      return keys::escape;
    case SDLK_BACKSPACE:
      return keys::backspace;
    case SDLK_TAB:
      return keys::tab;
    case SDLK_UP:
      return keys::up;
    case SDLK_DOWN:
      return keys::down;
    case SDLK_LEFT:
      return keys::left;
    case SDLK_RIGHT:
      return keys::right;
    case SDLK_HOME:
      return keys::home;
    case SDLK_END:
      return keys::end;
    case SDLK_PAGEUP:
      return keys::pageUp;
    case SDLK_PAGEDOWN:
      return keys::pageDown;
    case SDLK_INSERT:
      return keys::insert;
    case SDLK_DELETE:
      return keys::del;
    default:
      break;
  }
  // SDL numbers these keys consecutively: SDLK_F3 gives 1 + 2 = 3.
  if (key >= SDLK_F1 && key <= SDLK_F10) return keys::function(1 + static_cast<int>(key - SDLK_F1));
  // With Num Lock off the keypad is a second set of cursor keys, as on the PC; with it on, its
  // digits arrive as text.
  if ((modifiers & KMOD_NUM) == 0) {
    // With Num Lock on, a code from here would queue a second key beside the typed digit.
    switch (key) {
      case SDLK_KP_8:
        return keys::up;
      case SDLK_KP_2:
        return keys::down;
      case SDLK_KP_4:
        return keys::left;
      case SDLK_KP_6:
        return keys::right;
      case SDLK_KP_7:
        return keys::home;
      case SDLK_KP_1:
        return keys::end;
      case SDLK_KP_9:
        return keys::pageUp;
      case SDLK_KP_3:
        return keys::pageDown;
      case SDLK_KP_0:
        return keys::insert;
      case SDLK_KP_PERIOD:
        return keys::del;
      default:
        break;
    }
  }
  return "";
}

bool isFullScreenKey(const SDL_Keysym& key) {
  const bool alt = (key.mod & KMOD_ALT) != 0;
  return key.sym == SDLK_F11 || (alt && (key.sym == SDLK_RETURN || key.sym == SDLK_KP_ENTER));
}

std::vector<std::string> typedKeys(const char* utf8) {
  std::vector<std::string> typed;
  for (const char* c = utf8; *c != '\0'; ++c) {
    // Bytes from 128 up fail either way: negative where char is signed, above 126 where it is not.
    if (*c >= 32 && *c <= 126) typed.emplace_back(1, *c);
  }
  return typed;
}

}  // namespace fw
