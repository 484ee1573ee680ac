#include "platform/square_synth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "platform/music_macro.h"
#include "platform/sound_timeline.h"

namespace fw {
namespace {

constexpr int kRate = kSampleRateHz;

// Macro strings placed one after another on one timeline, as the host does, and rendered in
// chunks of an awkward size, as an audio device asks for them.
struct Rendering {
  std::vector<ScheduledTone> tones;
  std::vector<float> samples;  // frame 0 of the timeline is samples[0]
};

Rendering render(const std::vector<std::string>& macros, std::int64_t startFrame, double extraSeconds = 0.05,
                 std::size_t chunkFrames = 509) {
  MusicMacro music;
  SoundTimeline timeline;
  SquareSynth synth;
  Rendering result;
  for (const std::string& macro : macros) {
    const auto tones = music.parse(macro);
    const auto scheduled = timeline.schedule(tones, startFrame);
    synth.add(scheduled);
    result.tones.insert(result.tones.end(), scheduled.begin(), scheduled.end());
  }
  result.samples.resize(
      static_cast<std::size_t>(timeline.endFrame() + timeline.secondsToFrames(extraSeconds)));
  for (std::size_t first = 0; first < result.samples.size(); first += chunkFrames) {
    const std::size_t count = std::min(chunkFrames, result.samples.size() - first);
    synth.render(static_cast<std::int64_t>(first), std::span(result.samples).subspan(first, count));
  }
  return result;
}

double cents(double frequency, double reference) {
  return 1200.0 * std::log2(frequency / reference);
}

// Frequency from the rising zero crossings in [from, to), each placed between its two samples.
double zeroCrossingFrequency(const std::vector<float>& s, std::size_t from, std::size_t to) {
  double first = -1;
  double last = -1;
  int crossings = 0;
  for (std::size_t i = from + 1; i < to; ++i) {
    if (s[i - 1] < 0 && s[i] >= 0) {
      const double at = static_cast<double>(i - 1) + s[i - 1] / (s[i - 1] - s[i]);
      if (first < 0) first = at;
      last = at;
      ++crossings;
    }
  }
  if (crossings < 2) return 0;
  return (crossings - 1) * static_cast<double>(kRate) / (last - first);
}

// Level of one frequency in [from, to) through a Hann window, in dB relative to a full-scale sine.
double levelDb(const std::vector<float>& s, std::size_t from, std::size_t to, double hz) {
  const double n = static_cast<double>(to - from);
  const double coefficient = 2.0 * std::cos(2.0 * std::numbers::pi * hz / kRate);
  double previous = 0;
  double beforePrevious = 0;
  for (std::size_t i = from; i < to; ++i) {
    const double window = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(i - from) / n);
    const double current = s[i] * window + coefficient * previous - beforePrevious;
    beforePrevious = previous;
    previous = current;
  }
  const double power =
      previous * previous + beforePrevious * beforePrevious - coefficient * previous * beforePrevious;
  // A full-scale sine gives sqrt(power) = n / 4 through the Hann window.
  return 20.0 * std::log10(std::sqrt(std::max(power, 1e-300)) / (n / 4.0));
}

// The biggest step between neighbouring samples in [from, to).
float largestStep(const std::vector<float>& s, std::size_t from, std::size_t to) {
  float largest = 0;
  for (std::size_t i = from + 1; i < to; ++i) largest = std::max(largest, std::abs(s[i] - s[i - 1]));
  return largest;
}

float peak(const std::vector<float>& s, std::size_t from, std::size_t to) {
  float largest = 0;
  for (std::size_t i = from; i < to; ++i) largest = std::max(largest, std::abs(s[i]));
  return largest;
}

std::size_t at(std::int64_t frame) {
  return static_cast<std::size_t>(frame);
}

TEST(SquareSynth, SoundsInTuneFromTheLowEToTheTopNote) {
  struct Case {
    const char* note;
    double hz;  // equal temperament from A = 440 Hz
  } cases[] = {
      {"o0 e", 82.4068892}, {"o1 c+", 138.591315}, {"o2 a", 440.0},
      {"o3 e", 659.255114}, {"o5 b", 3951.06641},  {"o6 b", 7902.13282},
  };
  for (const Case& c : cases) {
    // Two seconds of one tone; measured over the middle, away from the attack and release.
    const Rendering r = render({"t120 ml" + std::string(c.note) + "1"}, 0);
    const double measured = zeroCrossingFrequency(r.samples, at(kRate / 10), at(19 * kRate / 10));
    EXPECT_NEAR(cents(measured, c.hz), 0.0, 0.01) << c.note << ": " << measured << " Hz";
    // A square at a moderate level: clearly audible, far from full scale.
    const float level = peak(r.samples, 0, r.samples.size());
    EXPECT_GT(level, 0.2f) << c.note;
    EXPECT_LT(level, 0.35f) << c.note;
  }
}

TEST(SquareSynth, IsASquareWithoutAliases) {
  struct Case {
    const char* note;
    double hz;
    int highestHarmonic;  // the last odd harmonic below 20 kHz
  } cases[] = {{"o3 e", 659.255114, 29}, {"o5 b", 3951.06641, 5}, {"o6 b", 7902.13282, 1}};
  for (const Case& c : cases) {
    const Rendering r = render({"t120 ml" + std::string(c.note) + "1"}, 0);
    const std::size_t from = at(kRate / 4);
    const std::size_t to = from + at(kRate);
    const double fundamental = levelDb(r.samples, from, to, c.hz);
    // The harmonics of a square: the k-th is 1/k of the fundamental.
    for (int k = 3; k <= c.highestHarmonic; k += 2) {
      EXPECT_NEAR(levelDb(r.samples, from, to, k * c.hz) - fundamental, -20.0 * std::log10(k), 0.5)
          << c.note << " harmonic " << k;
    }
    // Where the harmonics above the Nyquist frequency would fold back to if the wave were not
    // band-limited; the first of them are the loudest.
    for (int k = c.highestHarmonic + 2; k <= c.highestHarmonic + 12; k += 2) {
      double alias = std::fmod(k * c.hz, kRate);
      if (alias > kRate / 2.0) alias = kRate - alias;
      EXPECT_LT(levelDb(r.samples, from, to, alias) - fundamental, -90.0)
          << c.note << " harmonic " << k << " folding to " << alias << " Hz";
    }
  }
}

TEST(SquareSynth, OnsetsLieExactlyOnTheirStartFrames) {
  // Normal articulation leaves a gap after every note; tempo 140 puts the notes on fractional
  // frame positions; the timeline starts at an arbitrary frame.
  const std::vector<std::string> macros = {"t140 mn o2 a16", "o3 c16", "p16", "o0 e16", "o6 b16", "o1 c+8"};
  const Rendering r = render(macros, 1234);
  int onsets = 0;
  for (const ScheduledTone& tone : r.tones) {
    if (tone.frequencyHz == 0) continue;
    ++onsets;
    EXPECT_EQ(r.samples[at(tone.startFrame) - 1], 0.0f) << "frame " << tone.startFrame;
    EXPECT_NE(r.samples[at(tone.startFrame)], 0.0f) << "frame " << tone.startFrame;
  }
  EXPECT_EQ(onsets, 5);
}

TEST(SquareSynth, SixteenBitOutputMatchesTheFloatOutputAndItsOnsets) {
  MusicMacro music;
  SoundTimeline timeline;
  const auto tones = timeline.schedule(music.parse("t140 mn o2 a16 o0 e16 o5 c16"), 100);
  SquareSynth floats;
  SquareSynth shorts;
  floats.add(tones);
  shorts.add(tones);
  std::vector<float> f(at(timeline.endFrame()));
  std::vector<std::int16_t> s(f.size());
  floats.render(0, f);
  shorts.render(0, s);
  for (std::size_t i = 0; i < f.size(); ++i) ASSERT_NEAR(s[i], f[i] * 32767.0f, 0.5f) << "frame " << i;
  for (const ScheduledTone& tone : tones) {
    EXPECT_EQ(s[at(tone.startFrame) - 1], 0);
    EXPECT_NE(s[at(tone.startFrame)], 0);
  }
}

TEST(SquareSynth, ChunksOfAnySizeRenderTheSameSound) {
  const std::vector<std::string> macros = {"t150 ml o1 c+8 o2 e16", "mn o0 e16 p16 o3 a16"};
  const Rendering whole = render(macros, 0, 0.05, 1 << 20);
  for (std::size_t chunk : {1u, 64u, 509u, 1024u}) {
    EXPECT_EQ(render(macros, 0, 0.05, chunk).samples, whole.samples) << "chunks of " << chunk;
  }
}

TEST(SquareSynth, LegatoPiecesOfOnePitchAreOneUnbrokenTone) {
  const Rendering pieces = render({"t120 mlo1 c+1o1 c+2", "o1 c+16o1 c+16"}, 0);
  // The same length as one tone.
  SquareSynth synth;
  const ScheduledTone whole{pieces.tones.front().frequencyHz, 0, pieces.tones.back().soundEndFrame,
                            pieces.tones.back().endFrame};
  synth.add(std::span(&whole, 1));
  std::vector<float> unbroken(pieces.samples.size());
  synth.render(0, unbroken);
  EXPECT_EQ(pieces.samples, unbroken);
}

TEST(SquareSynth, EveryNoteOfALegatoRunSoundsAtItsOwnPitch) {
  // Up and down by steps small and large, with sixty-fourth notes among them: joins follow one
  // another closely while the oscillator runs ahead of the sound.
  const Rendering r =
      render({"t200 ml o0 e16 o1 e16 o3 e32 o0 f16 o6 b64 o5 c64 o2 a32 o0 e16 o3 d+32 o1 c16"}, 0);
  ASSERT_EQ(r.tones.size(), 10u);
  for (const ScheduledTone& tone : r.tones) {
    // Away from the joins, out of the reach of the ripple of the other note's edges.
    constexpr std::int64_t margin = 340;
    const double measured =
        zeroCrossingFrequency(r.samples, at(tone.startFrame + margin), at(tone.endFrame - margin));
    EXPECT_NEAR(cents(measured, tone.frequencyHz), 0.0, 1.0)
        << tone.frequencyHz << " Hz from frame " << tone.startFrame;
  }
}

TEST(SquareSynth, ChangesPitchOnTheJoinFrameWithTheWaveRunningOn) {
  struct Case {
    double fromHz, toHz;
  } cases[] = {
      {82.4068892, 659.255114}, {659.255114, 82.4068892}, {261.625565, 130.812783}, {3951.06641, 82.4068892}};
  constexpr std::int64_t kJoin = 9611;
  for (const Case& c : cases) {
    const ScheduledTone tones[] = {{c.fromHz, 0, kJoin, kJoin}, {c.toHz, kJoin, kJoin + 4800, kJoin + 4800}};
    SquareSynth synth;
    synth.add(tones);
    std::vector<float> s(kJoin + 4800);
    synth.render(0, s);
    // Where the wave should be: from the crest at frame 0 at the first pitch, from the join on at
    // the second, with no break in the phase.
    const double phaseAtJoin = 0.25 + kJoin * c.fromHz / kRate;
    const auto phaseAt = [&](double t) {
      return t < kJoin ? 0.25 + t * c.fromHz / kRate : phaseAtJoin + (t - kJoin) * c.toHz / kRate;
    };
    // Every zero crossing on either side of the join, away from the other note's ripple, lies on
    // an edge of that phase: a half or a whole period.
    int crossings = 0;
    for (std::size_t i = at(kJoin - 1000); i < at(kJoin + 1000); ++i) {
      const bool nearJoin = i + 60 > at(kJoin) && i < at(kJoin) + 60;
      if (nearJoin || (s[i] < 0) == (s[i + 1] < 0)) continue;
      const double t = static_cast<double>(i) + s[i] / (s[i] - s[i + 1]);
      const double phase = phaseAt(t);
      const double offEdge = (phase - std::round(2 * phase) / 2) / ((t < kJoin ? c.fromHz : c.toHz) / kRate);
      EXPECT_NEAR(offEdge, 0.0, 0.2) << c.fromHz << " Hz to " << c.toHz << " Hz, crossing at frame " << t;
      ++crossings;
    }
    EXPECT_GE(crossings, 4) << c.fromHz << " Hz to " << c.toHz << " Hz";
  }
}

TEST(SquareSynth, StringsQueuedWhileItPlaysSoundAsIfQueuedAtOnce) {
  // As the host queues them: the next string once the device has come within two of its buffers
  // of the timeline's end. The oscillator runs ahead of the sound, so it must take up what is
  // queued after it started.
  const std::vector<std::string> macros = {"t150 ml o0 e8 o3 e8", "o1 c+8", "o6 b16", "mn o2 a8", "ml o0 e8"};
  constexpr std::size_t kDeviceFrames = 1024;
  constexpr std::int64_t kLeadFrames = 2 * kDeviceFrames;
  const Rendering atOnce = render(macros, 0, 0.05, kDeviceFrames);
  MusicMacro music;
  SoundTimeline timeline;
  SquareSynth synth;
  std::vector<float> samples(atOnce.samples.size());
  std::size_t queued = 0;
  for (std::size_t first = 0; first < samples.size(); first += kDeviceFrames) {
    const auto now = static_cast<std::int64_t>(first);
    while (queued < macros.size() && (queued == 0 || now + kLeadFrames >= timeline.endFrame())) {
      synth.add(timeline.schedule(music.parse(macros[queued++]), now));
    }
    synth.render(now, std::span(samples).subspan(first, std::min(kDeviceFrames, samples.size() - first)));
  }
  EXPECT_EQ(samples, atOnce.samples);
}

TEST(SquareSynth, NotesOfDifferentPitchJoinWithoutAStep) {
  const Rendering r = render({"t150 ml o0 e8 o3 e8 o1 c+8 o6 b8 o2 a8 o0 e8"}, 0);
  for (std::size_t i = 1; i < r.tones.size(); ++i) {
    const ScheduledTone& before = r.tones[i - 1];
    const ScheduledTone& after = r.tones[i];
    // The steepest edge either square has on its own, away from the join.
    const float edge =
        std::max(largestStep(r.samples, at(before.startFrame) + 500, at(before.endFrame) - 500),
                 largestStep(r.samples, at(after.startFrame) + 500, at(after.endFrame) - 500));
    const std::size_t join = at(after.startFrame);
    EXPECT_LE(largestStep(r.samples, join - 100, join + 100), edge * 1.01f)
        << before.frequencyHz << " Hz to " << after.frequencyHz << " Hz";
  }
}

TEST(SquareSynth, FadesInAndOutAtEverySilence) {
  // A note with nothing queued after it, one followed by a rest, one ending where a normal (not
  // legato) note stops sounding before its full length, and a staccato note before another.
  struct Case {
    std::vector<std::string> macros;
  } cases[] = {
      {{"t120 ml o0 e8"}}, {{"t120 ml o2 a8", "p4"}}, {{"t120 mn o6 b8"}}, {{"t120 ms o3 e8", "o3 e8"}}};
  const std::size_t attackFrames = at(std::llround(SquareSynth::kAttackSeconds * kRate));
  const std::size_t releaseFrames = at(std::llround(SquareSynth::kReleaseSeconds * kRate));
  for (const Case& c : cases) {
    // Silence first, so the attack can be seen rising out of it.
    const Rendering r = render(c.macros, 1000, 0.1);
    const ScheduledTone& tone = r.tones.front();
    const std::size_t start = at(tone.startFrame);
    const std::size_t end = at(tone.soundEndFrame);
    const float steadyPeak = peak(r.samples, end - 2000, end);
    const float steadyEdge = largestStep(r.samples, end - 2000, end);
    // The sound rises from silence over the attack instead of starting at full level...
    EXPECT_LT(peak(r.samples, start, start + attackFrames / 8), 0.1f * steadyPeak) << c.macros[0];
    EXPECT_LE(largestStep(r.samples, start - 1, start + attackFrames), steadyEdge) << c.macros[0];
    // ...and fades, rather than stops, at its end: still loud just after it...
    EXPECT_GT(peak(r.samples, end, end + releaseFrames / 4), 0.5f * steadyPeak) << c.macros[0];
    EXPECT_LE(largestStep(r.samples, end - 1, end + releaseFrames), steadyEdge) << c.macros[0];
    // ...and then nothing at all until the next onset, or to the end.
    const std::size_t next =
        r.tones.size() > 1 && r.tones[1].frequencyHz > 0 ? at(r.tones[1].startFrame) : r.samples.size();
    EXPECT_EQ(peak(r.samples, end + releaseFrames, next), 0.0f) << c.macros[0];
  }
}

TEST(SquareSynth, IsSilentOnceTheLastReleaseHasEnded) {
  MusicMacro music;
  SoundTimeline timeline;
  SquareSynth synth;
  EXPECT_TRUE(synth.silent());
  synth.add(timeline.schedule(music.parse("t120 ml o2 a16"), 0));
  EXPECT_FALSE(synth.silent());
  std::vector<float> block(at(timeline.endFrame()));
  synth.render(0, block);
  EXPECT_FALSE(synth.silent());  // the release is still to come
  std::vector<float> after(at(timeline.secondsToFrames(0.02)));
  synth.render(timeline.endFrame(), after);
  EXPECT_TRUE(synth.silent());
  EXPECT_EQ(after.back(), 0.0f);
  // A rest rendered past its end leaves nothing queued either.
  const std::int64_t restFrom = timeline.endFrame() + static_cast<std::int64_t>(after.size());
  synth.add(timeline.schedule(music.parse("t120 p8"), restFrom));
  EXPECT_FALSE(synth.silent());
  std::vector<float> rest(at(timeline.endFrame() - restFrom + 1));
  synth.render(restFrom, rest);
  EXPECT_TRUE(synth.silent());
}

TEST(SquareSynth, StoppingFadesOutFromTheNextFrame) {
  MusicMacro music;
  SoundTimeline timeline;
  SquareSynth synth;
  synth.add(timeline.schedule(music.parse("t120 ml o2 a1"), 0));
  std::vector<float> sounding(4800);
  synth.render(0, sounding);
  synth.stopAll();
  std::vector<float> fading(4800);
  synth.render(4800, fading);
  EXPECT_GT(std::abs(fading[0]), 0.0f);
  EXPECT_LE(std::abs(fading[0] - sounding.back()), largestStep(sounding, 1000, 4800));
  EXPECT_EQ(peak(fading, at(std::llround(SquareSynth::kReleaseSeconds * kRate)), fading.size()), 0.0f);
  EXPECT_TRUE(synth.silent());
}

}  // namespace
}  // namespace fw
