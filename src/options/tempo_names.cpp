#include "options/tempo_names.h"

#include <array>
#include <string_view>
#include <utility>

#include "shell/program.h"

namespace fw {

void tempoName(Program& program) {
  tempoName(program, program.settings.speed);
}

void tempoName(Program& program, int speedShown) {
  // Only these exact speeds have a name; every text is eight cells wide so that it covers the last one.
  constexpr std::array<std::pair<int, std::string_view>, 7> kNames{{{50, "Largo   "},
                                                                    {70, "Adagio  "},
                                                                    {90, "Andante "},
                                                                    {110, "Moderato"},
                                                                    {130, "Allegro "},
                                                                    {150, "Vivace  "},
                                                                    {170, "Presto  "}}};
  std::string_view name = "--      ";
  for (const auto& [speed, text] : kNames) {
    if (speedShown == speed) {
      name = text;
      break;
    }
  }
  program.screen.print(name);
  program.screen.endLine();
}

}  // namespace fw
