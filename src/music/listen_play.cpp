#include "music/listen_play.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "music/input_meter.h"
#include "music/listen_beat.h"
#include "music/listen_log.h"
#include "music/listening.h"
#include "music/note_output.h"
#include "music/note_table.h"
#include "music/player_frame.h"
#include "music/scale_construction.h"
#include "music/song_player.h"
#include "platform/keys.h"
#include "platform/palette.h"
#include "screen/neck.h"
#include "screen/note_markers.h"
#include "shell/clock.h"
#include "shell/instruments.h"
#include "shell/keyboard_input.h"
#include "shell/menu_frame.h"
#include "shell/program.h"
#include "shell/screen_layout.h"
#include "shell/setting_ranges.h"
#include "shell/timing_summary.h"
#include "shell/waits.h"

namespace fw {

namespace {

constexpr double kScaleNoteSixteenths = 4;
// A hit stays green this long before the next note's marks come.
constexpr double kHitShownSeconds = 0.15;
// Where the name of a wrong note is shown: after the name of the note asked for.
constexpr int kWrongNameColumn = noteNameColumn + 4;
// The key help's rows, and below them the line of the timing and of a missing input.
constexpr int kHelpRow = kKeyHelpPlace.row;
constexpr int kHelpColumn = kKeyHelpPlace.column;
constexpr int kTimingRow = kHelpRow + 4;
constexpr std::size_t kTimingWidth = 17;

double sixteenthsToSeconds(double sixteenths, int speed) {
  return sixteenths / 4.0 * 60.0 / kSpeedRange.clamp(speed);
}

// The wrong note on the staff and the neck, in red, beside the marks of the note asked for.
class WrongNoteMarks {
 public:
  // Shows the note played over the marks of `asked`, drawn afresh.
  void show(Program& program, int note, int asked) {
    take(program, asked);
    // A note with no place on the neck above the capo (below the lowest string, or under the
    // capo on it) is counted wrong but not shown: the marks would have nowhere to go.
    const Instrument instrument = instrumentOf(program);
    if (!isNoteNumber(note) || !instrument.plays(note) ||
        note < instrument.lowestNote() + kCapoRange.clamp(program.settings.capo))
      return;
    const NoteEntry& entry = noteEntry(note);
    Screen& screen = program.screen;
    for (int i = 0; i < entry.ledgerCount; ++i) drawLedgerLine(program, entry.ledgerLines[i]);
    drawNoteHead(program, entry.staffY, kWrongHead, kWrongHeadX);
    std::string name(entry.name);
    name.resize(2, ' ');
    screen.printAt(noteNameRow, kWrongNameColumn, name);
    // Where it lies on the neck above the capo, as the marker of a note asked for would.
    const int string = program.noteString, fret = program.noteFret;
    const NeckPosition home = homePosition(instrument, note);
    program.noteString = home.string;
    program.noteFret = home.fret;
    resolvePosition(program);
    const NeckPoint centre = fretMarkerCentre(program);
    program.noteString = string;
    program.noteFret = fret;
    marker_ = drawMarker(screen, centre, kWrongMarker);
  }
  // Takes the wrong note off, leaving the marks of `asked` as they were.
  void take(Program& program, int asked) {
    if (marker_.left < 0) return;
    takeMarker(program.screen, marker_);
    program.screen.printAt(noteNameRow, kWrongNameColumn, "  ");
    markNote(program, asked);
  }

 private:
  PlacedMarker marker_;
};

void drawListenHelp(Program& program, bool timed) {
  Screen& screen = program.screen;
  screen.printAt(kHelpRow, kHelpColumn, timed ? " t:  ->Wait     " : " t:  ->Timed    ");
  screen.printAt(kHelpRow + 1, kHelpColumn, " r:  ->Restart  ");
  screen.printAt(kHelpRow + 2, kHelpColumn, " e:  ->Exit     ");
  screen.printAt(kHelpRow + 3, kHelpColumn, timed ? " Listening, timed" : " Listening       ");
}

void showTiming(Program& program, const std::string& text) {
  std::string field = " " + text;
  field.resize(kTimingWidth, ' ');
  program.screen.printAt(kTimingRow, kHelpColumn, field);
}

void showReport(Program& program, const ListenReport& report) {
  drawMenuFrame(program);
  int row = 12;
  for (const std::string& line : reportLines(report)) program.screen.printAt(row++, 26, line);
  waitAnyKey(program);
}

enum class RunEnd { finished, stopped, restart, switchTiming };

}  // namespace

void HeldNotes::pluck(double seconds) {
  lastOnset_ = seconds;
  candidate_.reset();
  reported_ = false;
  open_ = true;
}

std::optional<HeldNote> HeldNotes::add(const PitchReading& reading) {
  if (reading.onset) pluck(reading.seconds);
  const double step = std::clamp(reading.seconds - lastReading_, 0.0, kLongestGapSeconds);
  lastReading_ = reading.seconds;
  // Note 0 is a note like any other (D#2, the low string tuned a half step down), so "none" is no
  // number at all.
  std::optional<int> note;
  if (reading.frequencyHz > 0) {
    const HeardNote heard = nearestNote(reading.frequencyHz, a4Hz_);
    if (std::abs(heard.cents) <= kMostCentsOff) note = heard.note;
  }
  if (!note) {
    // No pitch: while two strings sound together the tracker often finds none, so the hold is
    // kept until another note or the next pluck. Between two notes breaks it.
    if (reading.frequencyHz <= 0) return std::nullopt;
    candidate_.reset();
    reported_ = false;
    return std::nullopt;
  }
  if (note != candidate_) {
    candidate_ = note;
    since_ = reading.seconds;
    held_ = 0;
    reported_ = false;
    return std::nullopt;
  }
  held_ += step;
  // A note held long after the pluck was taken is a note played without one that was heard (a
  // pluck too soft to find, a hammer-on): it counts from when it came.
  const bool unplucked = !open_ && held_ >= kUnpluckedHeldSeconds - 1e-9;
  const bool other = expected_ && *expected_ != *candidate_;
  // Another note that comes clear only well after the pluck, while the string before may still
  // ring, is what the two strings read as together, not a note played: a note plucked shows at once.
  const double afterPluck = since_ - lastOnset_;
  if (other && open_ && afterPluck > kOtherLateSeconds && afterPluck <= kRingLeadSeconds) return std::nullopt;
  const double least = other ? kOtherHeldSeconds : kLeastHeldSeconds;
  if (reported_ || (!open_ && !unplucked) || held_ < least - 1e-9) return std::nullopt;
  if (unplucked) {
    reported_ = true;
    previous_ = candidate_;
    return HeldNote{*candidate_, since_};
  }
  reported_ = true;
  // A pluck gives one note; but the note before it, heard again, may be its string still ringing
  // under a new one whose pitch comes clear later, so then the pluck's note may still come.
  open_ = previous_ && *previous_ == *candidate_;
  previous_ = candidate_;
  const double start = since_ - lastOnset_ <= kRingLeadSeconds ? lastOnset_ : since_;
  return HeldNote{*candidate_, start};
}

std::string timingText(double offsetMs) {
  const long whole = std::lround(std::abs(offsetMs));
  if (whole == 0) return "on the beat";
  return std::string(offsetMs > 0 ? "late " : "early ") + std::to_string(whole) + " ms";
}

std::vector<std::string> reportLines(const ListenReport& report) {
  char line[64];
  std::vector<std::string> lines;
  std::snprintf(line, sizeof line, "Notes:          %d", report.notes);
  lines.emplace_back(line);
  std::snprintf(line, sizeof line, "Wrong notes:    %d", report.wrongNotes);
  lines.emplace_back(line);
  std::snprintf(line, sizeof line, "Time:           %.1f s", report.seconds);
  lines.emplace_back(line);
  const double perMinute = report.seconds > 0 ? report.notes * 60.0 / report.seconds : 0;
  std::snprintf(line, sizeof line, "Notes a minute: %.0f", perMinute);
  lines.emplace_back(line);
  if (report.timed && !report.offsetsMs.empty()) {
    const TimingSummary timing = summariseTiming(report.offsetsMs);
    lines.push_back("On average:     " + timingText(timing.meanMs));
    lines.push_back("Furthest off:   " + timingText(timing.worstMs));
  }
  return lines;
}

std::vector<ListenNote> scaleListenNotes(Program& program) {
  const ScaleSteps steps = buildScaleSteps(program);
  const ScaleRun run = scaleRange(program.settings, steps);
  const ScalePass pass = nextPass(steps, run, program.settings, program.random);
  std::vector<ListenNote> notes;
  const double quarter = sixteenthsToSeconds(kScaleNoteSixteenths, program.settings.speed);
  for (const int note : pass) notes.push_back({note, quarter * static_cast<double>(notes.size())});
  return notes;
}

std::vector<ListenNote> songListenNotes(Program& program) {
  std::vector<ListenNote> notes;
  const auto number = static_cast<std::size_t>(std::clamp(program.settings.songNumber, 0, 9));
  Song& song = program.songTable.songs[number];
  if (!song.present) return notes;
  resetPassCounters(song);
  double at = 0;
  int slot = Song::kFirstPlayedSlot;
  // A song's slots are gone through as the song player goes through them, repeats and all; a song
  // that would never end is cut where the player would stop it.
  for (int steps = 0; steps < 100000; ++steps) {
    const SongStep step = stepSong(song, slot);
    if (step.kind == SongStep::Kind::end) break;
    if (step.kind == SongStep::Kind::note) {
      if (const int note =
              songNote(step.code, program.settings.keyshift, program.settings.capo, instrumentOf(program)))
        notes.push_back({note, at});
    }
    if (step.kind != SongStep::Kind::pass) at += sixteenthsToSeconds(step.length, program.settings.speed);
    slot = step.nextSlot;
  }
  resetPassCounters(song);
  // Due times count from the first note.
  if (!notes.empty()) {
    const double first = notes.front().dueSeconds;
    for (ListenNote& note : notes) note.dueSeconds -= first;
  }
  return notes;
}

namespace {

RunEnd listenRun(Program& program, const std::vector<ListenNote>& notes, bool timed, ListenReport& report) {
  showPracticeScreen(program);
  drawListenHelp(program, timed);
  startClock(program);
  Listening listening(program);
  // The line of the timing says so when nothing comes in, and shows the last timing again after.
  InputMeter meter(program);
  NoticeField notice({kTimingRow, kHelpColumn}, kTimingWidth, 1);
  notice.show(program, inputNotice(listening));
  std::string timing;
  HeldNotes held;
  WrongNoteMarks wrong;
  // The tracker and the hold are told the note asked for, so that two strings sounding together
  // do not read as a note neither plays.
  listening.expect(noteFrequency(notes.front().note, referenceA4Hz(program)));
  held.tuneTo(referenceA4Hz(program));
  held.expect(notes.front().note);
  Host& host = program.host;
  const double start = host.monotonicSeconds();
  // Timed: the count-in, and the beat ticked on where it can be (ListenBeat).
  ListenBeat beat(program, timed);
  report = ListenReport{};
  report.timed = timed;
  std::size_t next = 0;
  double firstHitSeconds = 0;
  double marksDueAt = start;  // when the next note's marks come
  bool marked = false;
  for (;;) {
    if (!marked && host.monotonicSeconds() >= marksDueAt) {
      markNote(program, notes[next].note);
      marked = true;
    }
    const std::string key = pollKeyboard(program);
    if (key == "e" || key == keys::escape) {
      report.seconds = host.monotonicSeconds() - start;
      return RunEnd::stopped;
    }
    if (key == "r") return RunEnd::restart;
    if (key == "t") return RunEnd::switchTiming;
    beat.tick();
    const std::span<const PitchReading> readings = listening.next();
    const std::span<const double> plucks = listening.onsets();
    std::size_t nextPluck = 0;
    for (PitchReading reading : readings) {
      // Each pluck of the detector where it falls among the readings, and only those: the
      // tracker's marks would count some plucks twice.
      for (; nextPluck < plucks.size() && plucks[nextPluck] <= reading.seconds; ++nextPluck)
        held.pluck(plucks[nextPluck]);
      reading.onset = false;
      const std::optional<HeldNote> note = held.add(reading);
      if (!note) continue;
      // The note just hit, heard again after a pluck while another is asked for, is its string
      // still ringing under the new one: no note at all.
      if (next > 0 && note->note == notes[next - 1].note && note->note != notes[next].note) continue;
      if (note->note != notes[next].note) {
        held.reopen();
        ++report.wrongNotes;
        report.wrongPlayed.emplace_back(notes[next].note, note->note);
        if (marked) wrong.show(program, note->note, notes[next].note);
        continue;
      }
      // A hit: green, graded when timed, and the next note's marks a moment later.
      wrong.take(program, notes[next].note);
      if (marked && isNoteNumber(notes[next].note))
        drawNoteHead(program, noteEntry(notes[next].note).staffY, kHitHead);
      // Graded by when it was played, the sound's round trip taken off when it was heard.
      const double played = listening.playedSeconds(note->startSeconds);
      std::optional<double> graded;
      if (beat.heard()) {
        graded = beat.offsetMs(played, notes[next].dueSeconds);
      } else if (next == 0) {
        firstHitSeconds = played;
      } else if (timed) {
        graded = (played - firstHitSeconds - notes[next].dueSeconds) * 1000.0;
      }
      if (graded) {
        const double offsetMs = *graded;
        report.offsetsMs.push_back(offsetMs);
        timing = timingText(offsetMs);
        if (notice.shown() == InputNotice::none) showTiming(program, timing);
      }
      ++report.notes;
      ++next;
      report.seconds = host.monotonicSeconds() - start;
      if (next == notes.size()) return RunEnd::finished;
      listening.expect(noteFrequency(notes[next].note, referenceA4Hz(program)));
      held.expect(notes[next].note);
      marked = false;
      marksDueAt = host.monotonicSeconds() + kHitShownSeconds;
    }
    meter.show(listening);
    if (notice.show(program, inputNotice(listening)) && notice.shown() == InputNotice::none &&
        !timing.empty())
      showTiming(program, timing);
  }
}

}  // namespace

void listenPlay(Program& program, const std::vector<ListenNote>& notes, std::string_view activity) {
  if (notes.empty()) return;
  bool timed = false;
  for (;;) {
    ListenReport report;
    const RunEnd end = listenRun(program, notes, timed, report);
    if (end == RunEnd::restart) continue;
    if (end == RunEnd::switchTiming) {
      timed = !timed;
      continue;
    }
    removeFretMarker(program);
    leavePlayer(program);
    logListenRun(program, report, notes.size(), activity);
    showReport(program, report);
    program.screen.clear();
    return;
  }
}

void listenScale(Program& program) {
  listenPlay(program, scaleListenNotes(program));
}

void listenSong(Program& program) {
  // As at "p": a song the file does not hold is named, not played as an empty run.
  if (!program.songTable.songs[static_cast<std::size_t>(program.settings.songNumber)].present) {
    showAbsentSong(program);
    return;
  }
  listenPlay(program, songListenNotes(program), "listen song");
}

}  // namespace fw
