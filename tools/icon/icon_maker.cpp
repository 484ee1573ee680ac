// fretwise_icon_maker: the program's icon, cut at build time from one of its own screens.

#include <algorithm>
#include <exception>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "headless_host.h"
#include "headless_script.h"
#include "platform/program_end.h"
#include "png_writer.h"
#include "shell/program.h"
#include "square_picture.h"
#include "top/startup.h"

namespace {

constexpr const char* kUsage = R"(usage: fretwise_icon_maker SCRIPT FOLDER X Y SIDE SIZE=FILE...

Runs Fretwise on the headless host from the headless-driver script SCRIPT, with its files in FOLDER,
and takes the screen as the script leaves it. The square of SIDE pixels whose top left pixel is at
(X, Y) is scaled without smoothing to SIZE x SIZE pixels and written to FILE as a PNG, for each
SIZE=FILE given.
)";

struct Output {
  int size = 0;
  std::string file;
};

bool wholeNumber(const std::string& text, int& value) {
  std::istringstream stream(text);
  return (stream >> value) && stream.eof();
}

bool parseOutput(const std::string& text, Output& output) {
  const auto equals = text.find('=');
  if (equals == std::string::npos || equals + 1 == text.size()) return false;
  output.file = text.substr(equals + 1);
  return wholeNumber(text.substr(0, equals), output.size) && output.size >= 1;
}

// The screen at the end of the script. The script has to leave the program running: a run that
// quits or stops on the way has not reached the picture the script was written for.
bool runToPicture(const std::vector<fw::ScriptCommand>& commands, const std::string& folder,
                  fw::Screen::Pixels& picture) {
  fw::HeadlessHost host;
  fw::Program program(host);
  program.fileFolder = folder;
  std::ostringstream looks;  // whatever the script prints is of no use here
  fw::scriptCommands(host, program, commands, fw::HeadlessRunOptions{}, looks);
  try {
    fw::runProgram(program);
  } catch (const fw::ProgramEnd& end) {
    if (end.reason != fw::ProgramEnd::Reason::scriptEnded) {
      std::cerr << "fretwise_icon_maker: the program ended before the script did"
                << (end.message.empty() ? "" : ": " + end.message) << "\n";
      return false;
    }
  }
  picture = host.screen().pixels();
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  fw::ScreenSquare square;
  std::vector<Output> outputs;
  bool usable = arguments.size() >= 6 && wholeNumber(arguments[2], square.x) &&
                wholeNumber(arguments[3], square.y) && wholeNumber(arguments[4], square.side);
  for (std::size_t i = 5; usable && i < arguments.size(); ++i) {
    usable = parseOutput(arguments[i], outputs.emplace_back());
  }
  if (!usable) {
    std::cerr << kUsage;
    return 2;
  }
  if (!fw::onScreen(square)) {
    std::cerr << "fretwise_icon_maker: the square " << square.x << " " << square.y << " " << square.side
              << " does not lie on the 640 x 480 screen\n";
    return 2;
  }

  std::ifstream scriptFile(arguments[0]);
  if (!scriptFile) {
    std::cerr << "fretwise_icon_maker: cannot read the script " << arguments[0] << "\n";
    return 2;
  }
  const fw::ScriptParse script = fw::parseScript(scriptFile);
  if (!script.error.empty()) {
    std::cerr << "fretwise_icon_maker: " << arguments[0] << ", " << script.error << "\n";
    return 2;
  }

  try {
    fw::Screen::Pixels screen{};
    if (!runToPicture(script.commands, arguments[1], screen)) return 1;
    for (const Output& output : outputs) {
      const std::vector<std::uint8_t> icon = fw::scaledSquare(screen, square, output.size);
      // A square of one colour, or one that is mostly the black background, is a picture the script
      // did not mean: a blank or cleared screen, or a menu where the picture was meant to be.
      if (std::set<std::uint8_t>(icon.begin(), icon.end()).size() < 2) {
        std::cerr << "fretwise_icon_maker: the square at " << output.size << " pixels is of one colour\n";
        return 1;
      }
      const auto background = std::count(icon.begin(), icon.end(), std::uint8_t{0});
      if (2 * static_cast<std::size_t>(background) > icon.size()) {
        std::cerr << "fretwise_icon_maker: the square at " << output.size << " pixels is mostly background\n";
        return 1;
      }
      if (!fw::writePalettePng(icon, output.size, output.size, output.file)) {
        std::cerr << "fretwise_icon_maker: cannot write " << output.file << "\n";
        return 1;
      }
    }
  } catch (const std::exception& error) {
    std::cerr << "fretwise_icon_maker: " << error.what() << "\n";
    return 1;
  }
  return 0;
}
