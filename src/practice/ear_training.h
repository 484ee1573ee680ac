#pragma once

#include <span>

#include "music/ear_questions.h"
#include "shell/menu_rows.h"

namespace fw {

struct Program;

// A round of ear training: each question sounded, answered by its keys or played back on the guitar
// ("l": the first note given, the rest heard), told right or wrong; then the score and the mistakes.
// Escape leaves at any time, "e" too once a question is answered; "e" while listening stops it.
void runEarRound(Program& program, EarRound round);
// The same with the questions given, in order.
void runEarRound(Program& program, EarRound round, std::span<const EarQuestion> questions);

// The ear training's own menu, from the main menu: the three rounds and what they ask.
void earTraining(Program& program);
std::span<const MenuRow> earTrainingRows();

}  // namespace fw
