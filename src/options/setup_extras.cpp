#include "options/setup_extras.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "options/ear_setup_lines.h"
#include "platform/field_reader.h"
#include "shell/instruments.h"
#include "shell/latency_setting.h"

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

// The own tuning is kept as ownTuningText gives it, from the entry and from a file alike: so it is
// never longer than a text field, however many blanks were typed, and always reads back.
bool readOwnTuning(FieldReader& fields, Settings& settings) {
  const std::optional<std::string> text = fields.readText();
  if (!text) return false;
  std::optional<std::string> kept = ownTuningText(*text);
  if (!kept) return false;
  settings.ownTuning = std::move(*kept);
  return true;
}

// A measured round trip, or the unset value (as the row's own default reads back).
bool readLatency(FieldReader& fields, Settings& settings) {
  int ms = 0;
  if (!extra::readWholeNumber(fields, ms, {kLatencyUnset, kLatencyMsRange.highest})) return false;
  if (ms != kLatencyUnset && !kLatencyMsRange.contains(ms)) return false;
  settings.latencyMs = ms;
  return true;
}

std::string keptOwnTuning(const Settings& settings) {
  return ownTuningText(settings.ownTuning).value_or(settings.ownTuning);
}

// One row a setting: adding a setting to the file is adding its row here (and its field to
// Settings). Rows keep their order for good, as files written before hold them in it.
constexpr ExtraSetting kExtraSettings[] = {
    textSetting<&Settings::tuning, isTuningName>("Tuning"),
    {"Own tuning", readOwnTuning, [](const Settings& s) { return extra::quoted(keptOwnTuning(s)); },
     [](const Settings& s) { return keptOwnTuning(s) == Settings{}.ownTuning; }},
    textSetting<&Settings::leftHanded, isYesOrNo>("Left-handed"),
    {"Speed trainer", readSpeedTrainer,
     [](const Settings& s) { return extra::quoted(speedTrainerText(s.trainer)); },
     [](const Settings& s) { return s.trainer == Settings{}.trainer; }},
    wholeNumberSetting<&Settings::countInBeats, kCountInBeatsRange>("Count-in"),
    // The round trip the latency calibration measured; unset, it is never written.
    {"Latency", readLatency, [](const Settings& s) { return std::to_string(s.latencyMs); },
     [](const Settings& s) { return s.latencyMs == Settings{}.latencyMs; }},
    wholeNumberSetting<&Settings::referenceA4Hz, kReferenceA4Range>("Reference A4"),
    // The ear training's, in options/ear_setup_lines.
    {"Ear intervals", ear_lines::readIntervals, ear_lines::writeIntervals, ear_lines::intervalsAreDefault},
    {"Ear chords", ear_lines::readChords, ear_lines::writeChords, ear_lines::chordsAreDefault},
    {"Ear direction", ear_lines::readDirection, ear_lines::writeDirection, ear_lines::directionIsDefault},
    {"Ear key", ear_lines::readKey, ear_lines::writeKey, ear_lines::keyIsDefault},
};

// Gives a row's setting the value it has in `from`, through the row's own writer and reader, so a
// row needs nothing more than these.
void takeValueOf(const ExtraSetting& row, const Settings& from, Settings& settings) {
  const std::string value = row.write(from);
  FieldReader fields(value);
  row.read(fields, settings);
}

const ExtraSetting* rowNamed(std::string_view name) {
  for (const ExtraSetting& row : kExtraSettings) {
    if (row.name == name) return &row;
  }
  return nullptr;
}

bool isBlankOrLineEnd(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The next line of `bytes` from `at`, its line end (CR, LF or CR LF) included, so that a field
// read from it ends there as it would in the file; `at` moves past it.
std::string_view nextLine(std::string_view bytes, std::size_t& at) {
  const std::size_t start = at;
  std::size_t end = bytes.find_first_of("\r\n", at);
  if (end == std::string_view::npos) {
    at = bytes.size();
  } else {
    at = end + (bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n' ? 2 : 1);
  }
  return bytes.substr(start, at - start);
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

bool readExtraSettings(std::string_view lines, Settings& settings, std::vector<std::string>* unknownLines) {
  const Settings before = settings;
  for (const ExtraSetting& row : kExtraSettings) takeValueOf(row, Settings{}, settings);
  bool valid = true;
  for (std::size_t at = 0; at < lines.size();) {
    const std::string_view line = nextLine(lines, at);
    if (std::all_of(line.begin(), line.end(), isBlankOrLineEnd)) continue;
    // Each line on its own, so that nothing on a line, a quote never closed or a value too long for
    // a field, reaches into the next one. The last line reads as it will once written, with a line
    // end: a line kept must mean the same in the file that keeps it.
    std::string ended(line);
    if (ended.back() != '\r' && ended.back() != '\n') ended += '\n';
    FieldReader fields(ended);
    for (bool first = true; !fields.atEnd(); first = false) {
      const std::optional<std::string> name = fields.readText();
      const ExtraSetting* row = name ? rowNamed(*name) : nullptr;
      if (row == nullptr) {
        // A setting of a later program, a note of the user's, or anything at all: passed over to the
        // line end, and kept as it is when the line is none of ours from its start.
        if (first && unknownLines != nullptr) {
          std::string_view kept = line;
          while (!kept.empty() && (kept.back() == '\r' || kept.back() == '\n')) kept.remove_suffix(1);
          unknownLines->emplace_back(kept);
        }
        break;
      }
      if (!row->read(fields, settings)) {
        takeValueOf(*row, before, settings);
        valid = false;
      }
    }
  }
  return valid;
}

}  // namespace fw
