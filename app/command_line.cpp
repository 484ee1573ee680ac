/*
 * Reads the arguments in one pass from left to right, collecting options in a CommandLine. The
 * first mistake ends the pass with Action::usage and its message; with none, the action stays run.
 */
#include "command_line.h"

namespace fw {

CommandLine parseCommandLine(std::span<const std::string_view> arguments) {
  CommandLine line;
  // Options read before the mistake stay set in the returned copy, so look at action before using
  // them.
  const auto wrong = [&line](std::string why) {
    line.action = CommandLine::Action::usage;
    line.problem = std::move(why);
    return line;
  };
  bool haveDir = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string_view argument = arguments[i];
    // Taken only as the sole argument: "--help --seed" ends as an unknown argument.
    if ((argument == "--help" || argument == "--version") && arguments.size() == 1) {
      line.action = argument == "--help" ? CommandLine::Action::help : CommandLine::Action::version;
      return line;
    }
    if (argument == "--dir") {
      // The next argument is taken whatever it looks like: "--dir --seed" names a folder "--seed"
      // and seeds nothing.
      if (i + 1 == arguments.size() || arguments[i + 1].empty()) return wrong("--dir needs a folder");
      if (haveDir || line.userFolder) return wrong("one folder only");
      line.folder = arguments[++i];
      haveDir = true;
    } else if (argument == "--user-folder") {
      if (haveDir || line.userFolder) return wrong("one folder only");
      line.userFolder = true;
      line.seed = true;  // a first start there finds the bundled files
    } else if (argument == "--capture") {
      if (i + 1 == arguments.size() || arguments[i + 1].empty())
        return wrong("--capture needs a device name");
      line.captureDevice = arguments[++i];
    } else if (argument == "--headphones") {
      line.headphones = true;
    } else if (argument == "--seed") {
      line.seed = true;
    } else {
      return wrong("unknown argument " + std::string(argument));
    }
  }
  return line;
}

}  // namespace fw
