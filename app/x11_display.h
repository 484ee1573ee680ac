#pragma once

#include <SDL_events.h>
#include <SDL_video.h>

namespace fw::x11 {

// What the window needs of X11 that SDL does not give. On other video systems these do nothing.

// Whether a window manager will make the window full screen when SDL asks it to. Without one
// (a bare X server, a kiosk session) the request would go unanswered.
bool windowManagerMakesFullScreen(SDL_Window* window);

// From here on a lost connection to the display ends the program with one line of our own on
// stderr and exit status 1, not the library's text; and X errors that name the window (once
// watchWindow has named it) are noted for windowDestroyed() rather than ending the program.
// Called before SDL's video comes up: SDL keeps the handler it finds and puts it back when it
// closes, so ours stays in force to the end.
void takeOverDisplayErrors();
// The window the errors and system events are watched for.
void watchWindow(SDL_Window* window);

// Whether the window has been destroyed under us: seen in a system event (SDL_SYSWMEVENT, which
// watchWindow turns on) or in an error on a request that named it.
bool windowDestroyed(const SDL_SysWMmsg* message);
bool windowDestroyed();

// The connection to the display of the watched window, for a wait of the program's own: its file
// descriptor, -1 on other video systems, where SDL's own wait is the one to use.
int connectionFd();
// Whether the display has sent events that SDL has not taken yet: those Xlib holds, those the
// connection read on the way of a flush or a reply (then they are no longer on the connection, and
// a wait on its descriptor would not see them), and those waiting on the connection. One read of
// the connection, which does not block; false on other video systems.
bool eventsWaiting();
// Whether events have been read off the connection that SDL has not taken yet: those a wait on its
// descriptor would not see. The connection is read only when requests have gone out since it was
// last read here or by a flush (flushed()): only sending or waiting for a reply reads it unasked.
bool eventsHeld();
// Called after Xlib's flush, which reads what the connection holds into Xlib's queue on its way.
void flushed();

}  // namespace fw::x11
