#pragma once

#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace fw {

// What the window program was asked to do by its arguments.
struct CommandLine {
  enum class Action { run, help, version, usage };
  Action action = Action::run;
  // Where the program's files are: "" is the current directory.
  std::filesystem::path folder;
  // The user's data folder, from the desktop launcher; folder is then found at start.
  bool userFolder = false;
  // Fill the folder with the bundled files it lacks before starting.
  bool seed = false;
  // The capture device to listen with, by name; "" the default one.
  std::string captureDevice;
  // Listen while the program sounds too (through headphones its tones do not reach the microphone).
  bool headphones = false;
  std::string problem;  // why the arguments are wrong, for Action::usage
};

// The arguments after the program's name.
CommandLine parseCommandLine(std::span<const std::string_view> arguments);

inline constexpr char kUsage[] =
    "usage: fretwise [--dir DIR | --user-folder] [--seed] [--capture NAME]\n"
    "                [--headphones]\n"
    "       fretwise --help | --version";
inline constexpr char kHelp[] =
    R"(usage: fretwise [--dir DIR | --user-folder] [--seed] [--capture NAME]
                [--headphones]
       fretwise --help | --version
Guitar practice in a window, driven by single keys; Alt+Enter or F11 toggles
full screen.

  --dir DIR       take the setup and song files (fretw.sup, fretw.sng) from DIR
                  instead of the current directory
  --user-folder   take them from your data folder, $XDG_DATA_HOME/fretwise (by
                  default ~/.local/share/fretwise), which is made and given the
                  bundled files on the first start; the desktop launcher starts
                  the program this way
  --seed          first give the folder the bundled files it lacks; nothing
                  there is replaced
  --capture NAME  listen with the capture device of that name instead of the
                  default one (a name that is not there lists the devices)
  --headphones    listen while the program sounds too; without it, listening
                  pauses while a reference tone plays, since the microphone
                  would hear it
  --help          this text
  --version       the program's version)";

}  // namespace fw
