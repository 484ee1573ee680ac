#pragma once

#include <SDL_video.h>

namespace fw::x11 {

// What the window needs of X11 that SDL does not give. On other video systems these do nothing.

// Whether a window manager will make the window full screen when SDL asks it to. Without one
// (a bare X server, a kiosk session) the request would go unanswered.
bool windowManagerMakesFullScreen(SDL_Window* window);

}  // namespace fw::x11
