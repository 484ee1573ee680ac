#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "fuzz_targets.h"
#include "platform/music_macro.h"
#include "platform/sound_timeline.h"
#include "platform/square_synth.h"

namespace fw::fuzz {

namespace {

// Enough to hear every piece start of a short input, few enough to keep an input fast.
constexpr std::int64_t kMostFramesRendered = 8192;

}  // namespace

void musicMacro(const std::uint8_t* data, std::size_t size) {
  // The synthesiser's wave tables take a while to build, so one serves every input; its frames
  // go on from one input to the next, as a device's do.
  static SquareSynth synth;
  static std::int64_t nextFrame = 0;

  const std::string_view input(reinterpret_cast<const char*>(data), size);
  MusicMacro music;
  SoundTimeline timeline;
  std::vector<ScheduledTone> placed;
  std::size_t start = 0;
  while (start <= input.size()) {
    const std::size_t end = std::min(input.find('\n', start), input.size());
    const std::string_view macro = input.substr(start, end - start);
    start = end + 1;
    std::vector<Tone> tones;
    try {
      tones = music.parse(macro);
    } catch (const std::invalid_argument&) {
      continue;  // refused whole, the state as it was
    }
    check(music.tempo() >= 32 && music.tempo() <= 255, "tempo out of its range after a string");
    check(music.octave() >= 0 && music.octave() <= 6, "octave out of its range after a string");
    for (const Tone& tone : tones) {
      check(
          std::isfinite(tone.frequencyHz) && tone.frequencyHz >= 0 && tone.frequencyHz < kSampleRateHz / 2.0,
          "a piece's frequency");
      check(tone.durationSeconds > 0 && tone.durationSeconds <= 240.0 / 32, "a piece's length");
      check(tone.soundingSeconds >= 0 && tone.soundingSeconds <= tone.durationSeconds, "a piece's sound");
    }
    const std::int64_t before = timeline.endFrame();
    const auto scheduled = timeline.schedule(tones, nextFrame);
    std::int64_t previousEnd = std::max(before, nextFrame);
    for (const ScheduledTone& tone : scheduled) {
      check(tone.startFrame == previousEnd, "a gap or overlap on the timeline");
      check(tone.startFrame <= tone.soundEndFrame && tone.soundEndFrame <= tone.endFrame, "a piece's frames");
      previousEnd = tone.endFrame;
    }
    placed.insert(placed.end(), scheduled.begin(), scheduled.end());
  }

  synth.add(placed);
  const std::int64_t wanted = placed.empty() ? 0 : placed.back().endFrame - nextFrame;
  std::vector<float> samples(
      static_cast<std::size_t>(std::clamp<std::int64_t>(wanted, 0, kMostFramesRendered)));
  synth.render(nextFrame, samples);
  for (const float sample : samples) check(std::isfinite(sample) && std::fabs(sample) <= 1.0f, "a sample");
  nextFrame += static_cast<std::int64_t>(samples.size());
  // What was not rendered is dropped, so the next input starts from silence on a fresh timeline.
  synth.stopAll();
  std::vector<float> release(static_cast<std::size_t>(SquareSynth::kReleaseSeconds * kSampleRateHz) + 2);
  synth.render(nextFrame, release);
  nextFrame += static_cast<std::int64_t>(release.size());
  check(synth.silent(), "sound after the release");
}

}  // namespace fw::fuzz
