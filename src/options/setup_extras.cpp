#include "options/setup_extras.h"

#include <cmath>
#include <optional>

#include "platform/field_reader.h"
#include "shell/instruments.h"

namespace fw {

namespace {

bool isYesOrNo(std::string_view text) {
  return text == kMuteOn || text == kMuteOff;
}

// The trainer's four values in one text, so that the trainer is one line of the file.
bool readSpeedTrainer(FieldReader& fields, Settings& settings) {
  const std::optional<std::string> text = fields.readText();
  if (!text) return false;
  const std::optional<SpeedTrainer> trainer = speedTrainerFromText(*text);
  if (!trainer) return false;
  settings.trainer = *trainer;
  return true;
}

// One row a setting: adding a setting to the file is adding its row here (and its field to
// Settings). Rows keep their order for good, as files written before hold them in it.
constexpr ExtraSetting kExtraSettings[] = {
    textSetting<&Settings::tuning, isTuningName>("Tuning"),
    textSetting<&Settings::ownTuning, isOwnTuningText>("Own tuning"),
    textSetting<&Settings::leftHanded, isYesOrNo>("Left-handed"),
    {"Speed trainer", readSpeedTrainer,
     [](const Settings& s) { return extra::quoted(speedTrainerText(s.trainer)); },
     [](const Settings& s) { return s.trainer == Settings{}.trainer; }},
    wholeNumberSetting<&Settings::countInBeats, kCountInBeatsRange>("Count-in"),
};

// Gives a row's setting the value it has in `from`, through the row's own writer and reader, so a
// row needs nothing more than these.
void takeValueOf(const ExtraSetting& row, const Settings& from, Settings& settings) {
  const std::string value = row.write(from);
  FieldReader fields(value);
  row.read(fields, settings);
}

}  // namespace

namespace extra {

bool readWholeNumber(FieldReader& fields, int& setting, SettingRange range) {
  const std::optional<double> value = fields.readNumber();
  if (!value || *value != std::floor(*value) || *value < range.lowest || *value > range.highest) return false;
  setting = static_cast<int>(*value);
  return true;
}

bool readText(FieldReader& fields, std::string& setting, bool (*allowed)(std::string_view)) {
  std::optional<std::string> value = fields.readText();
  if (!value || value->find('"') != std::string::npos || !allowed(*value)) return false;
  setting = std::move(*value);
  return true;
}

std::string quoted(std::string_view text) {
  return "\"" + std::string(text) + "\"";
}

}  // namespace extra

std::span<const ExtraSetting> extraSettings() {
  return kExtraSettings;
}

std::string extraSettingLines(const Settings& settings) {
  std::string lines;
  for (const ExtraSetting& row : kExtraSettings) {
    if (!row.isDefault(settings)) lines += extra::quoted(row.name) + "," + row.write(settings) + "\r\n";
  }
  return lines;
}

bool readExtraSettings(FieldReader& fields, Settings& settings) {
  const Settings before = settings;
  for (const ExtraSetting& row : kExtraSettings) takeValueOf(row, Settings{}, settings);
  bool valid = true;
  while (!fields.atEnd()) {
    const std::optional<std::string> name = fields.readText();
    // Whatever a user keeps after the settings that is no pair ends the reading quietly, as it
    // always has.
    if (!name || fields.atEnd()) break;
    const ExtraSetting* found = nullptr;
    for (const ExtraSetting& row : kExtraSettings) {
      if (row.name == *name) found = &row;
    }
    if (found == nullptr) {
      // A setting of a later program, or none at all: its value, number or text, is passed over.
      fields.readText();
    } else if (!found->read(fields, settings)) {
      takeValueOf(*found, before, settings);
      valid = false;
    }
  }
  return valid;
}

}  // namespace fw
