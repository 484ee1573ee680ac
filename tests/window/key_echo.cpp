// Prints the codes of every key the window program's host delivers, one key a line, until Escape:
// the window tests type on it with xdotool.

#include <cstdio>
#include <string>

#include "platform/keys.h"
#include "platform/program_end.h"
#include "platform/screen.h"
#include "sdl_host.h"

int main() {
  try {
    fw::SdlHost host;
    fw::Screen screen;
    screen.print("type; Escape ends");
    host.attachScreen(screen);
    std::printf("ready\n");
    std::fflush(stdout);
    for (;;) {
      host.waitForKey(fw::kNoDeadline);
      const std::string key = host.pollKey();
      if (key.empty()) continue;
      for (std::size_t i = 0; i < key.size(); ++i) {
        std::printf(i == 0 ? "%d" : " %d", static_cast<unsigned char>(key[i]));
      }
      std::printf("\n");
      std::fflush(stdout);
      if (key == fw::keys::escape) return 0;
    }
  } catch (const fw::ProgramEnd&) {
    return 1;
  } catch (const fw::NoDisplay& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 2;
  }
}
