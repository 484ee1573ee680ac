#include "shell/practice_settings.h"

#include <array>
#include <charconv>
#include <sstream>

namespace fw {

namespace {

std::optional<int> wholeNumberIn(const std::string& word, SettingRange range) {
  int value = 0;
  const char* end = word.data() + word.size();
  const auto [stop, error] = std::from_chars(word.data(), end, value);
  if (error != std::errc{} || stop != end || !range.contains(value)) return std::nullopt;
  return value;
}

}  // namespace

std::optional<SpeedTrainer> speedTrainerFromText(std::string_view text) {
  std::istringstream words{std::string(text)};
  std::array<std::string, 4> word;
  for (std::string& w : word) {
    if (!(words >> w)) return std::nullopt;
  }
  std::string extra;
  if (words >> extra) return std::nullopt;
  if (word[0] != kSettingOn && word[0] != kSettingOff) return std::nullopt;
  const auto start = wholeNumberIn(word[1], kSpeedRange);
  const auto step = wholeNumberIn(word[2], kTrainerStepRange);
  const auto target = wholeNumberIn(word[3], kSpeedRange);
  if (!start || !step || !target) return std::nullopt;
  return SpeedTrainer{word[0] == kSettingOn, *start, *step, *target};
}

std::string speedTrainerText(const SpeedTrainer& trainer) {
  return std::string(trainer.on ? kSettingOn : kSettingOff) + " " + std::to_string(trainer.startSpeed) + " " +
         std::to_string(trainer.step) + " " + std::to_string(trainer.targetSpeed);
}

}  // namespace fw
