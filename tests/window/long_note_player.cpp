// Plays one note of a minute through the window program's host and reports how it ended: the
// window tests close the window in the middle of it.

#include <cstdio>
#include <span>

#include "platform/music_macro.h"
#include "platform/program_end.h"
#include "platform/screen.h"
#include "sdl_host.h"

int main() {
  constexpr double kNoteSeconds = 60;
  try {
    fw::SdlHost host;
    fw::Screen screen;
    screen.print("a note of a minute");
    host.attachScreen(screen);
    const fw::Tone note{440.0, kNoteSeconds, kNoteSeconds};
    std::printf("note starts at frame %lld\n", static_cast<long long>(host.framesPlayed()));
    std::fflush(stdout);
    try {
      host.play("", std::span(&note, 1));
    } catch (const fw::ProgramEnd& end) {
      if (end.reason != fw::ProgramEnd::Reason::windowClosed) return 3;
      std::printf("window closed at frame %lld\n", static_cast<long long>(host.framesPlayed()));
      return 0;
    }
    std::printf("the note ran to its end\n");
    return 1;
  } catch (const fw::NoDisplay& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 2;
  }
}
