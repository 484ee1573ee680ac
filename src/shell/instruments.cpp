#include "shell/instruments.h"

#include "platform/pitch.h"
#include "shell/program.h"
#include "shell/tables.h"

namespace fw {

namespace {

// How far an own tuning may take a string from its standard note, in semitones.
constexpr int kFurthestDown = 5;
constexpr int kFurthestUp = 1;
constexpr int kWidestGap = 7;

}  // namespace

const Tuning* findTuning(std::string_view name) {
  for (const Tuning& tuning : kTunings) {
    if (tuning.name == name) return &tuning;
  }
  return nullptr;
}

bool isTuningName(std::string_view name) {
  return findTuning(name) != nullptr;
}

std::optional<OpenNotes> ownTuningNotes(std::string_view text) {
  const OpenNotes& standard = kTunings.front().openNotes;
  OpenNotes notes{};
  int string = 0;
  std::size_t at = 0;
  for (;;) {
    while (at < text.size() && text[at] == ' ') ++at;
    if (at == text.size()) break;
    std::size_t end = at;
    while (end < text.size() && text[end] != ' ') ++end;
    const std::optional<int> pitchClass = pitch::pitchClassOfName(text.substr(at, end - at));
    if (!pitchClass || string == 6) return std::nullopt;
    const int standardNote = standard[static_cast<std::size_t>(string)];
    // 0..11 above, then as far up or down as it may go.
    int up = (*pitchClass - pitch::pitchClass(standardNote) + pitch::kOctave) % pitch::kOctave;
    if (up > kFurthestUp) up -= pitch::kOctave;
    if (up < -kFurthestDown) return std::nullopt;
    notes[static_cast<std::size_t>(string++)] = standardNote + up;
    at = end;
  }
  if (string != 6) return std::nullopt;
  // The strings rise from low to high, none more than a fifth above the one below: so a note
  // moved off the string under a capo still lands on a fret of the neck.
  for (std::size_t s = 1; s < 6; ++s) {
    const int gap = notes[s] - notes[s - 1];
    if (gap < 1 || gap > kWidestGap) return std::nullopt;
  }
  return notes;
}

bool isOwnTuningText(std::string_view text) {
  return ownTuningNotes(text).has_value();
}

std::optional<std::string> ownTuningText(std::string_view typed) {
  if (!isOwnTuningText(typed)) return std::nullopt;
  std::string kept;
  for (std::size_t at = 0; at < typed.size();) {
    if (typed[at] == ' ') {
      ++at;
      continue;
    }
    if (!kept.empty()) kept += ' ';
    // A name that reads is a letter and at most its sign; the sign keeps its case, as "b" is a flat.
    const char letter = typed[at++];
    kept += letter >= 'a' && letter <= 'g' ? static_cast<char>(letter - 'a' + 'A') : letter;
    while (at < typed.size() && typed[at] != ' ') kept += typed[at++];
  }
  return kept;
}

int Instrument::stringColumn(int string) const {
  return stringX(string, stringCount, leftHanded);
}

NeckPosition homePosition(const Instrument& instrument, int note) {
  int string = instrument.stringCount;
  while (string > 1 && instrument.openNote(string) > note) --string;
  return {string, note - instrument.openNote(string)};
}

NeckPosition resolve(NeckPosition position, const Instrument& instrument, int capo) {
  while (position.fret < capo && position.string > 1) {
    position.fret += instrument.openNote(position.string) - instrument.openNote(position.string - 1);
    --position.string;
  }
  return position;
}

Instrument standardGuitar() {
  const Tuning& standard = kTunings.front();
  return {standard.name, standard.stringCount, standard.openNotes, false};
}

Instrument instrumentOf(const Settings& settings) {
  const Tuning* tuning = findTuning(settings.tuning);
  if (tuning == nullptr) tuning = &kTunings.front();
  Instrument instrument{tuning->name, tuning->stringCount, tuning->openNotes, settings.leftHanded == "Y"};
  if (tuning->name == kOwnTuningName) {
    if (const std::optional<OpenNotes> own = ownTuningNotes(settings.ownTuning)) instrument.openNotes = *own;
  }
  return instrument;
}

const Instrument& instrumentOf(const Program& program) {
  return program.keptInstrument.of(program.settings);
}

}  // namespace fw
