#include "practice/scales_menu.h"

#include <array>
#include <string>
#include <string_view>

#include "music/listen_play.h"
#include "music/scale_player.h"
#include "platform/keys.h"
#include "shell/keyboard_input.h"
#include "shell/menu_frame.h"
#include "shell/program.h"

namespace fw {

namespace {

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
    program.screen.printAt(18, 30, " l --> Listen");

    waitKey(program);
    const std::string key = program.lastKey;
    if (key == "m") {
      styleMenu(program);
    } else if (key == "p") {
      startScalePlayer(program, playMode::continuous);
    } else if (key == "s") {
      startScalePlayer(program, playMode::step);
    } else if (key == "l") {
      listenScale(program);
    } else if (key == "e" || key == keys::escape) {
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
    if (program.lastKey == keys::escape) return;
    for (const StyleChoice& choice : kStyleChoices) {
      if (program.lastKey == choice.key) {
        program.settings.style = std::string(choice.style);
        return;
      }
    }
  }
}

}  // namespace fw
