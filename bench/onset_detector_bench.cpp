// What the onset detector costs: one second of plucked strings, ringing into each other, fed in the
// blocks listening hands it (a 25th of a second). The time per iteration is the time per second of
// audio, so 1 ms is 0.1 % of a core.
#include <benchmark/benchmark.h>

#include <span>
#include <vector>

#include "platform/onset_detector.h"
#include "pluck_signal.h"

namespace {

void onsetDetectorPerSecondOfAudio(benchmark::State& state) {
  const std::vector<float> signal =
      fw::ringingPlucks({9, 11, 13, 14}, fw::evenStarts(4, 0.25, 0.0), 0.2, 0.25);
  const std::span<const float> second(signal.data(), fw::kInputRateHz);
  fw::OnsetDetector detector;
  std::vector<double> onsets;
  const std::size_t block = fw::kInputRateHz / 25;
  for (auto _ : state) {
    for (std::size_t at = 0; at + block <= second.size(); at += block)
      detector.feed(second.subspan(at, block), onsets);
    onsets.clear();
  }
}
BENCHMARK(onsetDetectorPerSecondOfAudio)->Unit(benchmark::kMillisecond);

}  // namespace
