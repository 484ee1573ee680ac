// The window program: the whole program on the SDL2 host.

#include <exception>
#include <iostream>
#include <memory>
#include <string_view>

#include "platform/program_end.h"
#include "sdl_host.h"
#include "shell/program.h"
#include "top/startup.h"

namespace {

constexpr char kUsage[] = "usage: fretwise [--help | --version]";
constexpr char kHelp[] =
    "usage: fretwise (no arguments): guitar practice in a window, driven by single keys; "
    "Alt+Enter or F11 toggles full screen";
constexpr char kVersion[] = "Fretwise 2.1";
// How long a fatal stop's last screen stays up when no key dismisses it.
constexpr double kFinalScreenSeconds = 10.0;

// No display, or it went away.
enum ExitStatus { kExitOk = 0, kExitNoDisplay = 1, kExitUsage = 2, kExitStopped = 3, kExitFailed = 4 };

int run() {
  std::unique_ptr<fw::SdlHost> host;
  try {
    host = std::make_unique<fw::SdlHost>();
  } catch (const fw::NoDisplay& error) {
    std::cerr << "fretwise: " << error.what() << "\n";
    return kExitNoDisplay;
  }
  const auto program = std::make_unique<fw::Program>(*host);
  try {
    fw::runProgram(*program);
  } catch (const fw::ProgramEnd& end) {
    if (end.reason != fw::ProgramEnd::Reason::stop) return kExitOk;
    host->presentNow();
    std::cerr << "fretwise: " << end.message << "\n";
    host->holdFinalScreen(kFinalScreenSeconds);
    return kExitStopped;
  }
  return kExitOk;  // not reached: the program ends only by ProgramEnd
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) {
    const std::string_view argument = argv[1];
    if (argc == 2 && argument == "--help") {
      std::cout << kHelp << "\n";
      return kExitOk;
    }
    if (argc == 2 && argument == "--version") {
      std::cout << kVersion << "\n";
      return kExitOk;
    }
    std::cerr << kUsage << "\n";
    return kExitUsage;
  }
  try {
    return run();
  } catch (const fw::DisplayLost& error) {
    std::cerr << "fretwise: " << error.what() << "\n";
    return kExitNoDisplay;
  } catch (const std::exception& error) {
    std::cerr << "fretwise: " << error.what() << "\n";
    return kExitFailed;
  }
}
