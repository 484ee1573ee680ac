#pragma once

namespace fw {

struct Program;
struct SpeedTrainer;

// The speed of pass `pass` (0 the first) of continuous play with the speed trainer: the start speed,
// then each pass a step nearer the target, which it never passes and where it holds. The speeds
// stay within those the menus offer.
int trainerSpeed(const SpeedTrainer& trainer, int pass);

// Taken before the practice screen of continuous play is drawn: the first pass's speed, kept in
// program.passSpeed (0 with the trainer off), so that the screen is drawn with it and shows it from
// the count-in's first tick, never the speed setting first. Prints nothing.
void prepareFirstPass(Program& program);

// The speed the next pass of continuous play runs at: the trainer's for pass `pass` while it is on
// (kept in program.passSpeed and shown on the practice screen), else the speed setting.
int startPass(Program& program, int pass);

}  // namespace fw
