// fretwise-headless: runs the real program without a display from a script of keys and looks.

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <system_error>

#include "headless_host.h"
#include "headless_script.h"
#include "platform/version.h"

namespace {

// Turns the command line into options and a parsed script, then hands both to runHeadlessScript,
// whose result becomes the exit status. Checks go in a fixed order: arguments, time of day,
// script, folder. The first one that fails writes its reason to standard error and ends with
// status 2, so a rejected command line or script never starts a run. The run's own output goes to
// standard output.
constexpr const char* kUsage =
    "usage: fretwise-headless [--dir DIR] [--time HH:MM:SS] [--latency MS] [SCRIPT]\n"
    "       fretwise-headless --help | --version";

// Printed as it stands, with its own final newline, whereas kUsage has one added. As a raw string
// it may hold bare quotes and backslashes, but a closing parenthesis directly followed by a double
// quote would end it early. Its first two lines repeat kUsage, so a new option has to go into
// both.
constexpr const char* kHelp =
    R"(usage: fretwise-headless [--dir DIR] [--time HH:MM:SS] [--latency MS] [SCRIPT]
       fretwise-headless --help | --version

Runs Fretwise without a display on a virtual clock, driven by a script read
from the file SCRIPT or from standard input. DIR is the folder the program
reads and writes its files in (default: the current directory); the time of
day starts at HH:MM:SS (default 12:00:00). --latency MS wires the output to
the input, as a cable from a sound card's output to its input would: the
input hears the program's own sound MS milliseconds (0 to 1000) after it is
placed, and what "hear" feeds MS milliseconds late too. --help shows this
text, --version the version.

The program starts with its animated title, as it always does, and the first
key ends it; so a script that works from the main menu starts with "key esc"
and "zero".

One command a line; blank lines and lines starting with "#" are skipped:

  key K ...     presses the keys in order; K is one printable character or a
                name: esc enter space bs tab up down left right home end pgup
                pgdn ins del f1 .. f10
  type TEXT     presses each character of the rest of the line
                (the keys of one line arrive together; as in the window, the
                keyboard buffer keeps 16 keys and drops what comes while it is
                full)
  wait S        lets S seconds of program time pass before the next command;
                all the waits of a script add up to at most 1000000000 seconds
  zero          program time counts from here, rounded up to a whole second
                (put it where the program waits for a key, such as the main
                menu)
  text          prints the screen as text: 30 lines of row number, a blank and
                the 80 cells (a blank cell is " ", a character in white on
                black is itself, anything else "?")
  pixel X Y     prints "pixel X Y C", C the colour index
  shot FILE     writes the screen as a PNG file (relative to the directory the
                driver started in)
  state         prints the settings and the shared state as name=value lines
  hear FILE     feeds the sound in FILE into the input from this moment, as a
                microphone would hear it: a WAV file (PCM of 8, 16, 24 or 32
                bits or float, mono or the first channel, at 8000, 11025, 16000,
                22050, 32000, 44100, 48000, 88200, 96000, 176400 or 192000 Hz,
                resampled to 44100 Hz) or raw samples (a name ending in .raw:
                32-bit floats, mono, 44100 Hz); a plain file of at most 256 MiB
                and 20 minutes, relative to the directory the driver started
                in, read once however often it is heard

A command runs at the first moment at or after its time at which the program
polls the keyboard, waits or sounds; after key or type, the next command also
waits until the program has taken the keys. Every output line starts with the
program time in seconds: "12.400 play "mlo1 c4"" for each string sent to the
sound player, "3.000 beep", the outputs of the commands, and a last line
"end quit", "end stop "MESSAGE"" or "end script". A metronome tick is placed on
the sound timeline a little ahead of its beat: its line comes when it is placed
and carries the time it sounds.
)";

}  // namespace

int main(int argc, char** argv) {
  std::string directory;
  std::string scriptName;
  fw::HeadlessRunOptions options;
  // Arguments are taken from left to right, so --help or --version ends the program before
  // anything after it is looked at, while a bad argument in front of it is still refused. An
  // option given twice keeps its last value.
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--help") {
      std::cout << kHelp;
      return 0;
    }
    if (argument == "--version") {
      std::cout << "fretwise-headless (Fretwise) " << fw::kVersion << "\n";
      return 0;
    }
    // The value is taken whatever it looks like, even with a leading dash. As the last argument,
    // --dir or --time has no value, matches no branch and ends at the usage text.
    if ((argument == "--dir" || argument == "--time") && i + 1 < argc) {
      (argument == "--dir" ? directory : options.timeOfDay) = argv[++i];
    } else if (argument == "--latency" && i + 1 < argc) {
      const std::string text = argv[++i];
      char* end = nullptr;
      const long ms = std::strtol(text.c_str(), &end, 10);
      // strtol leaves end at the first character it cannot use, so "250ms" stops at "m" and is
      // refused. Empty text needs its own test, because end then points at the terminator and the
      // result is 0. A number too big for long comes back as the largest or smallest long, which
      // the range refuses.
      if (text.empty() || *end != '\0' || ms < 0 || ms > 1000) {
        std::cerr << "fretwise-headless: --latency wants milliseconds, 0 to 1000, not \"" << text << "\"\n";
        return 2;
      }
      // Milliseconds to seconds: 250 gives 0.25.
      options.latencySeconds = static_cast<double>(ms) / 1000.0;
    } else if (!argument.empty() && argument[0] != '-' && scriptName.empty()) {
      // A second script name finds this one set and falls through to the usage text, as do an
      // empty argument and an unknown option.
      scriptName = argument;
    } else {
      std::cerr << kUsage << "\n";
      return 2;
    }
  }
  // Tested after the loop, so it sees the last --time given, or the default when there was none; a
  // negative result marks text that is no time.
  if (fw::HeadlessHost::parseTimeOfDay(options.timeOfDay) < 0) {
    std::cerr << "fretwise-headless: --time wants HH:MM:SS, not \"" << options.timeOfDay << "\"\n";
    return 2;
  }

  fw::ScriptParse parsed;
  if (scriptName.empty()) {
    parsed = fw::parseScript(std::cin);
  } else {
    // A folder opens like a file but gives no lines; it must not pass for an empty script.
    std::error_code error;
    // With an error code passed in, a missing path does not throw: the answer is false, and
    // opening the file below reports the reason.
    if (std::filesystem::is_directory(scriptName, error)) {
      std::cerr << "fretwise-headless: cannot read the script " << scriptName << ": it is a folder\n";
      return 2;
    }
    std::ifstream file(scriptName, std::ios::binary);
    if (!file) {
      std::cerr << "fretwise-headless: cannot read the script " << scriptName << ": " << std::strerror(errno)
                << "\n";
      return 2;
    }
    parsed = fw::parseScript(file);
  }
  if (!parsed.error.empty()) {
    std::cerr << "fretwise-headless: " << (scriptName.empty() ? "script" : scriptName) << ", " << parsed.error
              << "\n";
    return 2;
  }

  if (!directory.empty()) {
    std::error_code error;
    // A plain file leaves the error code clear, hence the fallback text.
    if (!std::filesystem::is_directory(directory, error)) {
      std::cerr << "fretwise-headless: cannot use the directory " << directory << ": "
                << (error ? error.message() : "not a directory") << "\n";
      return 2;
    }
    options.folder = directory;
  }
  return fw::runHeadlessScript(parsed.commands, options, std::cout, std::cerr);
}
