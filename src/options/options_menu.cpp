#include "options/options_menu.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <string_view>

#include "options/setting_dialogs.h"
#include "options/setup_file.h"
#include "options/tempo_names.h"
#include "platform/decimal_text.h"
#include "platform/keys.h"
#include "shell/keyboard_input.h"
#include "shell/menu_frame.h"
#include "shell/program.h"
#include "shell/setting_ranges.h"
#include "shell/tables.h"

namespace fw {

namespace {

// The direction label is shown from column 48; the frame's text area ends at column 57.
constexpr std::size_t kLabelCells = 10;

struct TempoChoice {
  std::string_view key;
  int speed;
  std::string_view line;
};

// The menu's own spelling of 130 differs from the tempo name shown elsewhere; it is kept as users
// have always seen it here.
constexpr std::array<TempoChoice, 7> kTempoChoices{{
    {"l", 50, " l --> Largo:       50"},
    {"a", 70, " a --> Adagio:      70"},
    {"n", 90, " n --> Andante:     90"},
    {"m", 110, " m --> Moderato:   110"},
    {"r", 130, " r --> Allergo:    130"},
    {"v", 150, " v --> Vivace:     150"},
    {"p", 170, " p --> Presto:     170"},
}};

void printSpeed(Program& program) {
  Screen& screen = program.screen;
  screen.locate(11, 47);
  screen.printNumber(program.settings.speed);
  screen.locate(12, 48);
  tempoName(program);
}

void printMute(Program& program) {
  program.screen.printAt(17, 48, program.settings.mute);
}

void drawOptionsMenu(Program& program) {
  Screen& screen = program.screen;
  const Settings& settings = program.settings;
  drawMenuFrame(program);
  screen.printAt(11, 29, "+/- --> Speed:");
  screen.printAt(12, 30, " t --> Tempo:");
  printSpeed(program);
  screen.printAt(13, 30, " o --> Octaves:");
  screen.locate(13, 47);
  screen.printNumber(settings.octaves);
  screen.printAt(14, 30, " d --> Direction:");
  screen.printAt(14, 48, std::string_view(settings.directionLabel).substr(0, kLabelCells));
  screen.printAt(15, 30, " k --> Keyshift:");
  screen.printAt(15, 48, noteNames[static_cast<std::size_t>(settings.keyshift)]);
  screen.printAt(16, 30, " c --> Capo:");
  screen.locate(16, 47);
  screen.printNumber(settings.capo);
  screen.printAt(17, 30, " v --> Mute:");
  printMute(program);
  screen.printAt(18, 30, " w --> Write options");
  screen.printAt(19, 30, " r --> Read options");
  screen.printAt(20, 30, " e --> Exit");
}

// The capo typed in place beside its label. Escape leaves it as it was; an empty entry or one that
// is no number sets 0; a fraction is dropped, as a capo sits at a whole fret.
void capoEntry(Program& program) {
  program.screen.locate(16, 48);
  program.editText.clear();
  program.editBoxX = -1;
  editLine(program);
  if (program.editText == keys::escape) return;
  const double typed = std::clamp(leadingNumber(program.editText), 0.0, double{kCapoRange.highest});
  program.settings.capo = static_cast<int>(std::trunc(typed));
}

}  // namespace

void optionsMenu(Program& program) {
  Settings& settings = program.settings;
  for (;;) {
    drawOptionsMenu(program);
    for (bool redraw = false; !redraw;) {
      waitKey(program);
      const std::string key = program.lastKey;
      if (key == "+") {
        if (settings.speed < kSpeedRange.highest) {
          ++settings.speed;
          printSpeed(program);
        }
      } else if (key == "-") {
        if (settings.speed > kSpeedRange.lowest) {
          --settings.speed;
          printSpeed(program);
        }
      } else if (key == "v") {
        settings.mute = std::string(settings.mute == kMuteOn ? kMuteOff : kMuteOn);
        printMute(program);
      } else if (key == "e" || key == keys::escape) {
        return;
      } else {
        if (key == "t") {
          tempoMenu(program);
        } else if (key == "o") {
          octavesDialog(program);
        } else if (key == "d") {
          directionDialog(program);
        } else if (key == "k") {
          keyshiftDialog(program);
        } else if (key == "c") {
          capoEntry(program);
        } else if (key == "w") {
          writeOptions(program);
        } else if (key == "r") {
          readOptions(program);
        }
        // Every other key draws the menu again too.
        redraw = true;
      }
    }
  }
}

void tempoMenu(Program& program) {
  drawMenuFrame(program);
  program.screen.printAt(12, 30, "                  Speed ");
  for (std::size_t i = 0; i < kTempoChoices.size(); ++i)
    program.screen.printAt(13 + static_cast<int>(i), 30, kTempoChoices[i].line);
  for (;;) {
    waitKey(program);
    if (program.lastKey == keys::escape) return;
    for (const TempoChoice& choice : kTempoChoices) {
      if (program.lastKey == choice.key) {
        program.settings.speed = choice.speed;
        return;
      }
    }
  }
}

}  // namespace fw
