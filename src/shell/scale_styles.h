#pragma once

#include <array>
#include <initializer_list>
#include <string_view>

namespace fw {

// The steps of a style: 1 plus the semitones above the tonic, 1 being the tonic itself.
struct ScaleSteps {
  std::array<int, 12> steps{};
  int count = 0;
  bool randomNotes = false;  // "Random": one draw a step instead of a fixed interval
};

consteval ScaleSteps stepsOf(std::initializer_list<int> list) {
  ScaleSteps result;
  for (int step : list) result.steps[static_cast<std::size_t>(result.count++)] = step;
  return result;
}

// "Random" has one step, drawn afresh each time it is played.
inline constexpr ScaleSteps kRandomSteps{{1}, 1, true};

// Where a style's line stands in the style menu: its page (1 the first) and the text cell it starts at.
struct StyleMenuPlace {
  int page = 0;
  int row = 0;
  int column = 0;
};

// One scale style: the name the style setting and the setup file keep, the notes it plays, and its
// line in the style menu ("i -> Ionian": the key, then the label).
struct ScaleStyle {
  std::string_view name;
  ScaleSteps steps;
  std::string_view key;
  std::string_view label;
  StyleMenuPlace where;
};

inline constexpr int kStyleMenuPages = 2;

// Every style the program plays: the setting check, the style menu, the scale builder and the tests
// all read this table, so a style is added here, in one row, and nowhere else. The first page holds
// the twelve styles the program has always had, where they have always been; the styles after them
// take keys of their own on the second page. The rows go as the menu reads, column by column.
inline constexpr std::array kScaleStyles = std::to_array<ScaleStyle>({
    {"Ionian", stepsOf({1, 3, 5, 6, 8, 10, 12}), "i", "Ionian", {1, 13, 27}},
    {"Dorian", stepsOf({1, 3, 4, 6, 8, 10, 11}), "d", "Dorian", {1, 14, 27}},
    {"Phrygian", stepsOf({1, 2, 4, 6, 8, 9, 11}), "p", "Phrygian", {1, 15, 27}},
    {"Locrian", stepsOf({1, 2, 4, 6, 7, 9, 11}), "l", "Locrian", {1, 16, 27}},
    {"Lydian", stepsOf({1, 3, 5, 7, 8, 10, 12}), "y", "Lydian", {1, 17, 27}},
    {"Mixolydian", stepsOf({1, 3, 5, 6, 8, 10, 11}), "x", "Mixolydian", {1, 18, 27}},
    {"Aeolian", stepsOf({1, 3, 4, 6, 8, 9, 11}), "e", "Aeolian", {1, 13, 43}},
    {"PenMajor", stepsOf({1, 3, 5, 8, 10}), "j", "PT Major", {1, 14, 43}},
    // The minor pentatonic ends on the major sixth (10), the blues scale on the minor seventh (11).
    {"PenMinor", stepsOf({1, 4, 6, 8, 10}), "n", "PT Minor", {1, 15, 43}},
    {"Blues", stepsOf({1, 4, 6, 7, 8, 11}), "b", "Blues", {1, 16, 43}},
    {"All", stepsOf({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}), "a", "All", {1, 17, 43}},
    {"Random", kRandomSteps, "r", "Random", {1, 18, 43}},
    // The minor scales learners practise beside the modes: the natural minor with a raised seventh,
    // and with a raised sixth and seventh (the melodic minor as it goes up, played so both ways).
    {"HarmMinor", stepsOf({1, 3, 4, 6, 8, 9, 12}), "1", "Harm Minor", {2, 13, 27}},
    {"MelMinor", stepsOf({1, 3, 4, 6, 8, 10, 12}), "2", "Mel Minor", {2, 14, 27}},
    // Arpeggios: the chord's notes in every octave, closing on the tonic as every run does.
    {"MajArp", stepsOf({1, 5, 8}), "3", "Major Arp", {2, 15, 27}},
    {"MinArp", stepsOf({1, 4, 8}), "4", "Minor Arp", {2, 16, 27}},
    {"Dom7Arp", stepsOf({1, 5, 8, 11}), "5", "Dom7 Arp", {2, 13, 43}},
    {"Maj7Arp", stepsOf({1, 5, 8, 12}), "6", "Maj7 Arp", {2, 14, 43}},
    {"Min7Arp", stepsOf({1, 4, 8, 11}), "7", "Min7 Arp", {2, 15, 43}},
});

// The style of a name as the style setting holds it; nothing for a name that is no style.
constexpr const ScaleStyle* findScaleStyle(std::string_view name) {
  for (const ScaleStyle& style : kScaleStyles) {
    if (style.name == name) return &style;
  }
  return nullptr;
}

}  // namespace fw
