// The chord check over sound files: each line of the list it reads names a file, where in it a strum
// begins, and the chord to check the strum against; for each line it feeds the whole file through a
// fresh check, in the blocks listening hands it (a 25th of a second), and prints the verdict that
// came for the strum. bench/chord_check.py writes the list and reads what this prints.
//
//   fretwise_bench_chord_check LIST
//
// A line of the list: ID FILE STRUM_SECONDS NOTES, NOTES the target's MIDI keys from the low string,
// comma-separated, x for a muted string ("x,48,52,55,60,64").
// Prints per line: "verdict ID detected RIGHT LATENCY_MS ROOT INTERVALS OFF_STRING FRETS_OFF EXTRA"
// (RIGHT 1/0, INTERVALS joined by '.', -1 for no string; EXTRA the verdicts away from the strum),
// and at the end "result chord_check.processor PERCENT % AUDIO_SECONDS".
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "input_sound_file.h"
#include "platform/chord_check.h"

namespace {

// The verdict that belongs to a strum: from a little before where it begins (a string's attack
// can run ahead of its note-on) to the end of its window.
constexpr double kEarlySeconds = 0.05;
constexpr double kLateSeconds = 0.25;

double processorSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s LIST\n", argv[0]);
    return 2;
  }
  std::ifstream list(argv[1]);
  if (!list) {
    std::fprintf(stderr, "chord_check_bench: cannot read %s\n", argv[1]);
    return 1;
  }
  std::map<std::string, std::vector<float>> sounds;
  double busySeconds = 0, audioSeconds = 0;
  std::string line;
  while (std::getline(list, line)) {
    std::istringstream fields(line);
    std::string id, file, notesText;
    double strum = 0;
    if (!(fields >> id >> file >> strum >> notesText)) continue;
    auto found = sounds.find(file);
    if (found == sounds.end()) {
      if (sounds.size() > 64) sounds.clear();
      std::vector<float> samples;
      std::string error;
      if (!fw::readInputSound(file, samples, error)) {
        std::fprintf(stderr, "chord_check_bench: %s: %s\n", file.c_str(), error.c_str());
        return 1;
      }
      found = sounds.emplace(file, std::move(samples)).first;
    }
    const std::vector<float>& samples = found->second;
    fw::ChordTarget target;
    std::istringstream notes(notesText);
    std::string note;
    while (std::getline(notes, note, ','))
      target.stringNotes.push_back(note == "x" ? std::nullopt : std::optional<int>(std::stoi(note)));

    fw::ChordCheck check;
    check.setTarget(target);
    std::vector<fw::ChordVerdict> verdicts;
    const std::size_t block = fw::kInputRateHz / 25;
    const double before = processorSeconds();
    for (std::size_t at = 0; at < samples.size(); at += block)
      check.feed(std::span<const float>(samples).subspan(at, std::min(block, samples.size() - at)), verdicts);
    busySeconds += processorSeconds() - before;
    audioSeconds += static_cast<double>(samples.size()) / fw::kInputRateHz;

    const fw::ChordVerdict* ours = nullptr;
    int extra = 0;
    for (const fw::ChordVerdict& verdict : verdicts) {
      if (!ours && verdict.strumSeconds >= strum - kEarlySeconds &&
          verdict.strumSeconds <= strum + kLateSeconds)
        ours = &verdict;
      else
        ++extra;
    }
    if (!ours) {
      std::printf("verdict %s 0 0 0 -1 - -1 0 %d\n", id.c_str(), extra);
      continue;
    }
    std::string intervals;
    for (const int interval : ours->heard.intervals)
      intervals += (intervals.empty() ? "" : ".") + std::to_string(interval);
    std::printf("verdict %s 1 %d %.1f %d %s %d %d %d\n", id.c_str(), ours->right ? 1 : 0,
                (ours->verdictSeconds - strum) * 1000, ours->heard.rootPitchClass, intervals.c_str(),
                ours->offString.value_or(-1), ours->fretsOff, extra);
  }
  std::printf("result chord_check.processor %.4f %% %.0f_s_of_audio\n",
              audioSeconds > 0 ? 100 * busySeconds / audioSeconds : 0.0, audioSeconds);
  return 0;
}
