#include "practice/scales_menu.h"

#include <array>
#include <cmath>
#include <string>
#include <string_view>

#include "music/scale_player.h"
#include "platform/decimal_text.h"
#include "shell/keyboard_input.h"
#include "shell/main_menu.h"
#include "shell/program.h"

namespace fw {

namespace {

const std::string kEscape(1, 27);

struct StyleChoice {
  std::string_view key;
  std::string_view style;  // the name the style setting keeps
  std::string_view label;  // as the menu shows it
  int row;
  int column;
};

constexpr std::array<StyleChoice, 12> kStyleChoices{{
    {"i", "Ionian", "i -> Ionian", 13, 27},
    {"d", "Dorian", "d -> Dorian", 14, 27},
    {"p", "Phrygian", "p -> Phrygian", 15, 27},
    {"l", "Locrian", "l -> Locrian", 16, 27},
    {"y", "Lydian", "y -> Lydian", 17, 27},
    {"x", "Mixolydian", "x -> Mixolydian", 18, 27},
    {"e", "Aeolian", "e -> Aeolian", 13, 43},
    {"j", "PenMajor", "j -> PT Major", 14, 43},
    {"n", "PenMinor", "n -> PT Minor", 15, 43},
    {"b", "Blues", "b -> Blues", 16, 43},
    {"a", "All", "a -> All", 17, 43},
    {"r", "Random", "r -> Random", 18, 43},
}};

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

void startScalePlayer(Program& program, std::string_view playMode) {
  program.modeKey = std::string(playMode);
  playScale(program);
}

}  // namespace

void scalesMenu(Program& program) {
  for (;;) {
    drawMenuFrame(program);
    program.screen.printAt(14, 30, " m --> Mode:");
    program.screen.printAt(14, 48, program.settings.style);
    program.screen.printAt(15, 30, " p --> Play");
    program.screen.printAt(16, 30, " s --> Step Play");
    program.screen.printAt(17, 30, " e --> Main Menu");

    waitKey(program);
    const std::string key = program.lastKey;
    if (key == "m") {
      styleMenu(program);
    } else if (key == "p") {
      startScalePlayer(program, "s");
    } else if (key == "s") {
      startScalePlayer(program, "i");
    } else if (key == "e" || key == kEscape) {
      return;
    }
    // Every other key draws the menu again.
  }
}

void styleMenu(Program& program) {
  for (;;) {
    drawMenuFrame(program);
    for (const StyleChoice& choice : kStyleChoices)
      program.screen.printAt(choice.row, choice.column, choice.label);

    waitKey(program);
    if (program.lastKey == kEscape) return;
    for (const StyleChoice& choice : kStyleChoices) {
      if (program.lastKey == choice.key) {
        program.settings.style = std::string(choice.style);
        return;
      }
    }
  }
}

void directionDialog(Program& program) {
  for (;;) {
    drawMenuFrame(program);
    program.screen.printAt(15, 30, " L --> Low to High");
    program.screen.printAt(16, 30, " H --> High to Low");
    program.screen.printAt(17, 30, " B --> Both");

    waitKey(program);
    if (program.lastKey == kEscape) return;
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
    if (key == kEscape) return;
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
    if (program.editText == kEscape) return;

    const double value = leadingNumber(program.editText);
    // The keyshift indexes the twelve note names, so a fraction is refused like a value out of range.
    if (value >= 0 && value <= 11 && value == std::floor(value)) {
      program.settings.keyshift = static_cast<int>(value);
      return;
    }
    offer = offeredText(value);
  }
}

}  // namespace fw
