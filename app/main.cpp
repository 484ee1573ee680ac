// The window program: the whole program on the SDL2 host.

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "command_line.h"
#include "data_folder.h"
#include "platform/program_ending.h"
#include "platform/version.h"
#include "sdl_host.h"
#include "shell/program.h"
#include "top/startup.h"

namespace {

namespace fs = std::filesystem;

// No display, or it went away.
enum ExitStatus { kExitOk = 0, kExitNoDisplay = 1, kExitUsage = 2, kExitStopped = 3, kExitFailed = 4 };

// The ending decides the exit status: a normal return of runProgram leaves the ending as it was
// default-constructed, and an exception other than DisplayLost is turned into one by endingOf. The
// program is declared after the host it is built on, so it is destroyed first.
int run(const fs::path& folder, const fw::CommandLine& line) {
  std::unique_ptr<fw::SdlHost> host;
  try {
    host = std::make_unique<fw::SdlHost>();
  } catch (const fw::NoDisplay& error) {
    std::cerr << "fretwise: " << error.what() << "\n";
    return kExitNoDisplay;
  }
  host->chooseInput(line.captureDevice, line.headphones);
  const auto program = std::make_unique<fw::Program>(*host);
  program->fileFolder = folder;
  fw::Ending ending;
  try {
    fw::runProgram(*program);
  } catch (const fw::DisplayLost&) {
    // Without this clause the catch-all below would take a lost display too, and main could not
    // answer it with kExitNoDisplay.
    throw;  // nothing is left to show on
  } catch (...) {
    ending = fw::endingOf(std::current_exception());
  }
  switch (ending.kind) {
    case fw::Ending::Kind::finished:
      return kExitOk;
    case fw::Ending::Kind::stopped:
      host->presentNow();
      // Written before the hold, so the terminal has the reason while the final screen is still
      // up.
      std::cerr << "fretwise: " << ending.message << "\n";
      host->holdFinalScreen(fw::kStopScreenSeconds);
      return kExitStopped;
    case fw::Ending::Kind::failed:
      break;
  }
  std::cerr << "fretwise: " << ending.message << "\n";
  return kExitFailed;
}

// The folder the program's files are in, made ready as the command line asks; nothing when it
// cannot be used (what is wrong has been said).
std::optional<fs::path> prepareFolder(const fw::CommandLine& line) {
  fs::path folder = line.folder;
  if (line.userFolder) {
    // A relative XDG_DATA_HOME is passed over: with "data" there and HOME=/home/u the folder is
    // /home/u/.local/share/fretwise.
    folder = fw::userDataFolder(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
    if (folder.empty()) {
      std::cerr << "fretwise: no data folder for --user-folder (neither XDG_DATA_HOME nor HOME is set)\n";
      return std::nullopt;
    }
  }
  // Seeding comes before the check below because it creates a missing folder, which the check
  // would otherwise refuse. An empty path stands for the current directory but cannot be created
  // or looked up as a folder, hence the ".".
  if (line.seed) {
    const fw::SeedOutcome seeded =
        fw::seedFolder(folder.empty() ? fs::path(".") : folder, fw::bundledDataFolders());
    // The program runs on without what could not be copied; its own messages say what is missing.
    if (!seeded.problem.empty())
      std::cerr << "fretwise: could not fill the folder: " << seeded.problem << "\n";
  }
  std::error_code error;
  // The empty path skips the check, which would fail on it although the current directory is
  // meant.
  if (!folder.empty() && !fs::is_directory(folder, error)) {
    std::cerr << "fretwise: cannot use the folder " << folder.string() << ": "
              << (error ? error.message() : "not a folder") << "\n";
    return std::nullopt;
  }
  return folder;
}

}  // namespace

int main(int argc, char** argv) {
  // With argc 3 this takes argv[1] and argv[2]; with argc 0 the min keeps the start from passing
  // the end, and the list is empty.
  const std::vector<std::string_view> arguments(argv + std::min(argc, 1), argv + argc);
  const fw::CommandLine line = fw::parseCommandLine(arguments);
  switch (line.action) {
    case fw::CommandLine::Action::help:
      std::cout << fw::kHelp << "\n";
      return kExitOk;
    case fw::CommandLine::Action::version:
      std::cout << fw::kNamedVersion << "\n";
      return kExitOk;
    case fw::CommandLine::Action::usage:
      std::cerr << "fretwise: " << line.problem << "\n" << fw::kUsage << "\n";
      return kExitUsage;
    case fw::CommandLine::Action::run:
      break;
  }
  try {
    const std::optional<fs::path> folder = prepareFolder(line);
    // Tests for no value, not for an empty path, which is a valid answer.
    if (!folder) return kExitUsage;
    return run(*folder, line);
  } catch (const fw::DisplayLost& error) {
    std::cerr << "fretwise: " << error.what() << "\n";
    return kExitNoDisplay;
  } catch (const std::exception& error) {
    std::cerr << "fretwise: " << error.what() << "\n";
    return kExitFailed;
  }
}
