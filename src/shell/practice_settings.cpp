/*
 * Turns the speed trainer into one line of text and back. Reading splits the text into words,
 * checks every word and yields a trainer only if all four pass; writing puts the same four in the
 * same order, so the two must change together.
 */
#include "shell/practice_settings.h"

#include <algorithm>
#include <charconv>
#include <vector>

namespace fw {

namespace {

std::optional<int> wholeNumberIn(const std::string& word, SettingRange range) {
  int value = 0;
  const char* end = word.data() + word.size();
  const auto [stop, error] = std::from_chars(word.data(), end, value);
  // Parsing stops at the first character that cannot belong to a whole number, so "5.5" leaves
  // stop short of end and is refused; an empty word or an overflowing number sets error.
  if (error != std::errc{} || stop != end || !range.contains(value)) return std::nullopt;
  return value;
}

// The words of a text, split at blanks and tabs. (A string stream would do it too, but brings the
// whole of the stream library into the page's program.)
std::vector<std::string> wordsOf(std::string_view text) {
  std::vector<std::string> words;
  std::size_t at = 0;
  for (;;) {
    at = text.find_first_not_of(" \t\r\n\v\f", at);
    if (at == std::string_view::npos) return words;
    // The last word may have no blank after it: npos is then cut to the text's size, and the next
    // search ends the loop.
    const std::size_t end = std::min(text.find_first_of(" \t\r\n\v\f", at), text.size());
    words.emplace_back(text.substr(at, end - at));
    at = end;
  }
}

}  // namespace

std::optional<SpeedTrainer> speedTrainerFromText(std::string_view text) {
  const std::vector<std::string> word = wordsOf(text);
  if (word.size() != 4) return std::nullopt;
  if (word[0] != kSettingOn && word[0] != kSettingOff) return std::nullopt;
  const auto start = wholeNumberIn(word[1], kSpeedRange);
  const auto step = wholeNumberIn(word[2], kTrainerStepRange);
  const auto target = wholeNumberIn(word[3], kSpeedRange);
  if (!start || !step || !target) return std::nullopt;
  return SpeedTrainer{word[0] == kSettingOn, *start, *step, *target};
}

// Writes the values unchecked; any outside its range gives a text that speedTrainerFromText
// refuses.
std::string speedTrainerText(const SpeedTrainer& trainer) {
  return std::string(trainer.on ? kSettingOn : kSettingOff) + " " + std::to_string(trainer.startSpeed) + " " +
         std::to_string(trainer.step) + " " + std::to_string(trainer.targetSpeed);
}

}  // namespace fw
