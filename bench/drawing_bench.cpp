// What the program draws between two notes, and the screens it draws when play starts.
#include <benchmark/benchmark.h>

#include "headless_host.h"
#include "music/note_output.h"
#include "screen/practice_screen.h"
#include "shell/program.h"

namespace {

void BM_DrawPracticeScreen(benchmark::State& state) {
  fw::HeadlessHost host;
  fw::Program program(host);
  for (auto _ : state) {
    program.screen.clear();
    fw::drawPracticeScreen(program);
    benchmark::DoNotOptimize(program.screen.pixels().data());
  }
}
BENCHMARK(BM_DrawPracticeScreen);

// showNote on the headless host: the name, the staff, the marker; the sound itself takes no time.
void BM_ShowNote(benchmark::State& state) {
  fw::HeadlessHost host;
  host.advance(1e12);
  fw::Program program(host);
  fw::drawPracticeScreen(program);
  int note = 2;
  for (auto _ : state) {
    fw::showNote(program, note);
    note = note == 37 ? 2 : note + 1;
  }
}
BENCHMARK(BM_ShowNote);

}  // namespace
