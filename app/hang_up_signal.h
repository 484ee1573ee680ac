#pragma once

namespace fw {

// From here on a hang-up (SIGHUP: the terminal closed, the session ended) closes the program the
// way SIGTERM does: SDL turns it into a quit, which ends the program at once from whatever wait it
// is in, as closing the window does. Call after SDL's video is up, which installs that handling.
void closeOnHangUp();

}  // namespace fw
