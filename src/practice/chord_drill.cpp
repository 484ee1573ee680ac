#include "practice/chord_drill.h"

#include <cmath>
#include <cstdio>
#include <optional>

#include "music/chord_display.h"
#include "music/chord_voicing.h"
#include "music/input_meter.h"
#include "music/listen_beat.h"
#include "music/listen_play.h"
#include "music/listening.h"
#include "platform/chord_check.h"
#include "platform/keys.h"
#include "practice/chord_listen.h"
#include "practice/chord_practice.h"
#include "shell/instruments.h"
#include "shell/keyboard_input.h"
#include "shell/menu_frame.h"
#include "shell/practice_logging.h"
#include "shell/program.h"
#include "shell/screen_layout.h"
#include "shell/setting_ranges.h"
#include "shell/timing_summary.h"
#include "shell/waits.h"

namespace fw {

namespace {

// One chord a bar of four beats.
constexpr int kBeatsABar = 4;
// The notices go on the verdict's second line, as the chord screen's listening puts them.
constexpr TextPlace kNoticePlace{25, 38};
constexpr std::size_t kNoticeWidth = 16;

bool silenced(std::span<const float> samples) {
  for (const float sample : samples)
    if (sample != 0.0f) return false;
  return true;
}

ChordTarget targetOf(Program& program, Chord chord) {
  const Instrument instrument = instrumentOf(program);
  const std::vector<Voicing> voicings =
      voicingsOf(chord, instrument, kCapoRange.clamp(program.settings.capo));
  if (voicings.empty()) return {};
  return chordTargetOf(soundedNotes(voicings.front(), instrument), instrument);
}

std::string chordNames(std::span<const Chord> chords) {
  std::string names;
  for (const Chord chord : chords) {
    if (!names.empty()) names += ' ';
    names += chordName(chord);
  }
  return names;
}

// Listens through the row until its last chord is strummed, or "e" or Escape: each verdict of the
// check a change to the chord shown, graded against the first beat of its bar, and the next chord
// shown with what came of it.
void drillRun(Program& program, std::span<const Chord> chords, std::string_view title, DrillReport& report) {
  Host& host = program.host;
  std::size_t next = 0;
  drawDrillScreen(program, chords, next, title);
  ChordCheck check;
  check.setTarget(targetOf(program, chords[next]));
  Listening listening(program);
  InputMeter meter(program);
  NoticeField notice(kNoticePlace, kNoticeWidth, 0);
  notice.show(program, inputNotice(listening));
  const double start = host.monotonicSeconds();
  ListenBeat beat(program, true);
  const double barSeconds = kBeatsABar * 60.0 / kSpeedRange.clamp(program.settings.speed);
  // As the chord screen's listening: silence in place of our own sound (the count-in through a
  // speaker) is no input, and the check starts afresh where the sound heard begins again.
  const auto ownSoundPlays = [&] {
    return !host.hearsWhileSounding() && program.placedSoundEnd > host.soundSeconds();
  };
  bool gap = true;
  std::size_t heardFrames = 0;  // handed over by the listening so far, the readings' clock
  std::size_t resetFrames = 0;  // where the check was last started afresh
  std::optional<double> firstPlayed, lastPlayed;
  std::vector<ChordVerdict> verdicts;
  for (;;) {
    const std::string key = pollKeyboard(program);
    if (key == "e" || key == keys::escape) break;
    beat.tick();
    const bool playedBefore = ownSoundPlays();
    listening.next();
    meter.show(listening);
    notice.show(program, inputNotice(listening));
    const std::span<const float> samples = listening.samples();
    const std::size_t before = heardFrames;
    heardFrames += samples.size();
    if (playedBefore || ownSoundPlays() || (gap && silenced(samples))) {
      gap = true;
      continue;
    }
    if (gap) {
      check.reset();
      resetFrames = before;
      gap = false;
    }
    verdicts.clear();
    check.feed(samples, verdicts);
    for (const ChordVerdict& verdict : verdicts) {
      // When the strum was played, on the sound clock, its round trip taken off.
      const double played =
          listening.playedSeconds(static_cast<double>(resetFrames) / kInputRateHz + verdict.strumSeconds);
      const double due = static_cast<double>(next) * barSeconds;
      std::optional<double> offsetMs;
      if (beat.heard())
        offsetMs = beat.offsetMs(played, due);
      else if (firstPlayed)
        offsetMs = (played - *firstPlayed - due) * 1000.0;
      if (!firstPlayed) firstPlayed = played;
      lastPlayed = played;
      ++report.changes;
      ++(verdict.right ? report.right : report.wrong);
      if (offsetMs) report.offsetsMs.push_back(*offsetMs);
      report.seconds = host.monotonicSeconds() - start;
      report.changingSeconds = *lastPlayed - *firstPlayed;
      if (++next == chords.size()) return;
      // The next chord, and what came of this one under it.
      const StrumVerdict words = verdictWords(verdict, check.target());
      drawDrillScreen(program, chords, next, title);
      std::string told = words.told.substr(0, words.told.find("; "));
      if (offsetMs) told += "; " + timingText(*offsetMs);
      printChordVerdict(program, told);
      check.setTarget(targetOf(program, chords[next]));
    }
  }
  report.seconds = host.monotonicSeconds() - start;
}

}  // namespace

std::vector<std::string> drillReportLines(const DrillReport& report) {
  char line[64];
  std::vector<std::string> lines;
  std::snprintf(line, sizeof line, "Changes:          %d", report.changes);
  lines.emplace_back(line);
  std::snprintf(line, sizeof line, "Right:            %d", report.right);
  lines.emplace_back(line);
  std::snprintf(line, sizeof line, "Wrong:            %d", report.wrong);
  lines.emplace_back(line);
  if (!report.offsetsMs.empty()) {
    const TimingSummary timing = summariseTiming(report.offsetsMs);
    lines.push_back("On average:       " + timingText(timing.meanMs));
    lines.push_back("Furthest off:     " + timingText(timing.worstMs));
  }
  // The changes after the first, over the time they took.
  const double perMinute =
      report.changingSeconds > 0 ? (report.changes - 1) * 60.0 / report.changingSeconds : 0;
  std::snprintf(line, sizeof line, "Changes a minute: %.0f", perMinute);
  lines.emplace_back(line);
  return lines;
}

PracticeRecord drillRecord(const DrillReport& report, std::span<const Chord> chords, int speed) {
  PracticeRecord record;
  record.activity = "chord drill";
  record.what = chordNames(chords);
  record.speed = speed;
  record.notes = static_cast<int>(chords.size());
  record.right = report.right;
  record.wrong = report.wrong;
  record.seconds = report.seconds;
  logTiming(record, report.offsetsMs);
  return record;
}

void chordDrill(Program& program, std::span<const Chord> chords, std::string_view title) {
  if (chords.empty()) return;
  DrillReport report;
  drillRun(program, chords, title, report);
  logPractice(program, drillRecord(report, chords, kSpeedRange.clamp(program.settings.speed)));
  drawMenuFrame(program);
  int row = 12;
  for (const std::string& line : drillReportLines(report)) program.screen.printAt(row++, 26, line);
  waitAnyKey(program);
}

}  // namespace fw
