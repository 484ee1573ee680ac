#include "options/setting_dialogs.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <string_view>

#include "platform/decimal_text.h"
#include "platform/keys.h"
#include "shell/keyboard_input.h"
#include "shell/menu_frame.h"
#include "shell/program.h"

namespace fw {

namespace {

struct DirectionChoice {
  std::string_view key;
  int direction;
  std::string_view label;
};

constexpr std::array<DirectionChoice, 3> kDirectionChoices{{
    {"l", 0, "Low->High"},
    {"h", 1, "High->Low"},
    {"b", 2, "Both"},
}};

constexpr std::array<std::string_view, 12> kKeyshiftChoices{
    " 0 --> C",  " 1 --> C#", " 2 --> D",  " 3 --> D#", " 4 --> E",  " 5 --> F",
    " 6 --> F#", " 7 --> G",  " 8 --> G#", " 9 --> A",  "10 --> A#", "11 --> B"};

// A value as the field offers it: the screen's number format without its trailing blank, so a value
// that is not negative has one blank in front.
std::string offeredText(double value) {
  std::string text = formatNumber(value);
  text.pop_back();
  return text;
}

void drawKeyshiftChoices(Program& program) {
  drawMenuFrame(program);
  for (std::size_t i = 0; i < kKeyshiftChoices.size(); ++i) {
    const int row = 13 + static_cast<int>(i % 6);
    const int column = i < 6 ? 30 : 45;
    program.screen.printAt(row, column, kKeyshiftChoices[i]);
  }
  program.screen.printAt(20, 25, "Enter keyshift:");
}

}  // namespace

void directionDialog(Program& program) {
  for (;;) {
    drawMenuFrame(program);
    program.screen.printAt(15, 30, " L --> Low to High");
    program.screen.printAt(16, 30, " H --> High to Low");
    program.screen.printAt(17, 30, " B --> Both");

    waitKey(program);
    if (program.lastKey == keys::escape) return;
    // The screen shows capitals, but only the lower-case letters choose.
    for (const DirectionChoice& choice : kDirectionChoices) {
      if (program.lastKey == choice.key) {
        program.settings.direction = choice.direction;
        program.settings.directionLabel = std::string(choice.label);
        return;
      }
    }
  }
}

void octavesDialog(Program& program) {
  drawMenuFrame(program);
  program.screen.printAt(15, 28, "Number of Octaves to play:");
  program.screen.printAt(18, 35, "1");
  program.screen.printAt(18, 40, "2");
  program.screen.printAt(18, 45, "3");
  for (;;) {
    waitKey(program);
    const std::string& key = program.lastKey;
    if (key == keys::escape) return;
    if (key == "1" || key == "2" || key == "3") {
      program.settings.octaves = key[0] - '0';
      return;
    }
  }
}

void keyshiftDialog(Program& program) {
  std::string offer = offeredText(program.settings.keyshift);
  for (;;) {
    drawKeyshiftChoices(program);
    program.screen.locate(20, 41);
    program.editText = offer;
    program.editBoxX = 315;
    program.editBoxY = 300;
    editLine(program);
    if (program.editText == keys::escape) return;

    const double value = leadingNumber(program.editText);
    // The keyshift indexes the twelve note names, so a fraction is refused like a value out of range.
    if (value >= 0 && value <= 11 && value == std::floor(value)) {
      program.settings.keyshift = static_cast<int>(value);
      return;
    }
    // The refused value is offered back, in the number format where that shows it truly; where it
    // cannot ("1e400" would show as " inf", "10.9999999" as " 11"), as it was typed.
    const std::string shown = offeredText(value);
    offer = leadingNumber(shown) == value ? shown : program.editText;
  }
}

std::optional<int> wholeNumberEntry(Program& program, int row, int column, int offered) {
  program.screen.locate(row, column);
  program.editText = offered == 0 ? std::string() : std::to_string(offered);
  program.editBoxX = -1;
  editLine(program);
  if (program.editText == keys::escape) return std::nullopt;
  // Far outside every range that asks for one, and so still a whole number of the int's width.
  const double typed = std::clamp(leadingNumber(program.editText), -1e6, 1e6);
  return static_cast<int>(std::trunc(typed));
}

std::string_view takeLine(std::string_view& text, std::size_t width) {
  std::string_view line = text.substr(0, width);
  std::size_t next = line.size();
  if (text.size() > width) {
    const std::size_t blank = text.substr(0, width + 1).rfind(' ');
    if (blank != std::string_view::npos && blank > 0) {
      line = text.substr(0, blank);
      next = blank + 1;
    }
  }
  text.remove_prefix(next);
  return line;
}

}  // namespace fw
