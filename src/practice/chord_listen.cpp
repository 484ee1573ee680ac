#include "practice/chord_listen.h"

#include <algorithm>
#include <array>
#include <span>
#include <string_view>
#include <vector>

#include "music/chord_table.h"
#include "music/input_meter.h"
#include "music/listening.h"
#include "platform/keys.h"
#include "platform/pitch.h"
#include "practice/chord_drill.h"
#include "shell/instruments.h"
#include "shell/program.h"
#include "shell/screen_layout.h"
#include "shell/waits.h"

namespace fw {

namespace {

// The notices go on the verdict's second line, as wide, left of the note column.
constexpr TextPlace kNoticePlace{25, 38};
constexpr std::size_t kNoticeWidth = 16;

// A string as guitarists count it, the highest the 1st: of the check's strings, 0 the lowest.
std::string_view ordinalOf(int checkString, int stringCount) {
  static constexpr std::string_view kOrdinals[] = {"1st", "2nd", "3rd", "4th", "5th", "6th", "7th"};
  static_assert(std::size(kOrdinals) == kMostStrings);
  const int counted = std::clamp(stringCount - checkString, 1, kMostStrings);
  return kOrdinals[static_cast<std::size_t>(counted - 1)];
}

// The pitch classes of a set of intervals above a root, as bits.
int classesOf(int root, std::span<const int> intervals) {
  int classes = 0;
  for (const int interval : intervals) classes |= 1 << ((root + interval) % pitch::kOctave);
  return classes;
}

// The chord table's chord of the check's heard chord: the type with the same notes above the root.
std::optional<Chord> tableChordOf(const HeardChord& heard) {
  if (heard.intervals.empty()) return std::nullopt;
  const int heardClasses = classesOf(0, heard.intervals);
  for (int type = 0; type < kChordTypeCount; ++type) {
    const ChordType& row = kChordTypes[static_cast<std::size_t>(type)];
    if (classesOf(0, std::span(row.intervals).first(static_cast<std::size_t>(row.count))) == heardClasses)
      return Chord{heard.rootPitchClass, type};
  }
  return std::nullopt;
}

// Whether the samples are all silence as the host hands it over in place of our own sound.
bool silenced(std::span<const float> samples) {
  return std::all_of(samples.begin(), samples.end(), [](float sample) { return sample == 0.0f; });
}

}  // namespace

ChordTarget chordTargetOf(const SoundedStrings& sounded, const Instrument& instrument) {
  ChordTarget target;
  for (int string = 1; string <= instrument.stringCount; ++string) {
    const std::optional<int>& note = sounded[static_cast<std::size_t>(string - 1)];
    target.stringNotes.push_back(note ? std::optional<int>(pitch::midiKey(*note)) : std::nullopt);
  }
  return target;
}

StrumVerdict verdictWords(const ChordVerdict& verdict, const ChordTarget& target) {
  const int strings = static_cast<int>(target.stringNotes.size());
  // "5th a fret low": the string a fret off; short, as a line of the screen's verdict.
  const auto fretOff = [&] {
    return "; " + std::string(ordinalOf(*verdict.offString, strings)) +
           (verdict.fretsOff < 0 ? " a fret low" : " a fret high");
  };
  if (verdict.right) {
    std::string told = "Right";
    if (verdict.offString && verdict.fretsOff != 0) told += fretOff();
    return {true, told};
  }
  std::string told;
  const std::optional<Chord> heard = tableChordOf(verdict.heard);
  if (!heard)
    told = "No chord heard";
  else if (tonesOf(*heard) == target.pitchClasses())
    told = "Notes missing";  // the chord's own notes, one of them too weak
  else
    told = "Heard " + chordName(*heard);
  if (verdict.offString && verdict.offNote) {
    if (verdict.fretsOff != 0) {
      told += fretOff();
    } else {
      const int pitchClass = ((*verdict.offNote % pitch::kOctave) + pitch::kOctave) % pitch::kOctave;
      told += "; " + std::string(pitch::kNames[static_cast<std::size_t>(pitchClass)]) + " on " +
              std::string(ordinalOf(*verdict.offString, strings)) + " string";
    }
  }
  return {false, told};
}

std::optional<StrumVerdict> listenForStrum(Program& program, const SoundedStrings& sounded) {
  Host& host = program.host;
  const ChordTarget target = chordTargetOf(sounded, instrumentOf(program));
  ChordCheck check;
  check.setTarget(target);
  Listening listening(program);
  InputMeter meter(program);
  NoticeField notice(kNoticePlace, kNoticeWidth, 0);
  const auto leave = [&](std::optional<StrumVerdict> verdict) {
    notice.show(program, InputNotice::none);
    return verdict;
  };
  notice.show(program, inputNotice(listening));
  // While the program's own sound plays (the chord strummed as it is shown) the input hears
  // silence; the room coming back after it would be a strum, so the check starts afresh where the
  // sound heard begins again. The host silences a step heard while our sound reached into it, and
  // the device's tail past its end, which the program cannot see: so the silence at the start, or
  // after our sound, counts as ours until something is heard.
  const auto ownSoundPlays = [&] {
    return !host.hearsWhileSounding() && program.placedSoundEnd > host.soundSeconds();
  };
  bool gap = true;
  std::vector<ChordVerdict> verdicts;
  for (;;) {
    const std::string key = pollKeyboard(program);
    if (key == "e" || key == keys::escape) return leave(std::nullopt);
    const bool playedBefore = ownSoundPlays();
    listening.next();
    meter.show(listening);
    notice.show(program, inputNotice(listening));
    const std::span<const float> samples = listening.samples();
    if (playedBefore || ownSoundPlays() || (gap && silenced(samples))) {
      gap = true;
      continue;
    }
    if (gap) {
      check.reset();
      gap = false;
    }
    verdicts.clear();
    check.feed(samples, verdicts);
    if (!verdicts.empty()) return leave(verdictWords(verdicts.front(), target));
  }
}

void listenedChordPractice(Program& program) {
  chordPractice(program, listenForStrum, chordDrill);
}

}  // namespace fw
