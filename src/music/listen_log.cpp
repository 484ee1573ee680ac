/*
 * Turns the report of a listened run into a practice record, named after the song or after the key
 * and style in the settings, and hands it to the practice log.
 */
#include "music/listen_log.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "music/listen_play.h"
#include "platform/pitch.h"
#include "shell/practice_logging.h"
#include "shell/program.h"

namespace fw {

PracticeRecord listenRecord(Program& program, const ListenReport& report, std::size_t notesInRun,
                            std::string_view activity) {
  PracticeRecord record;
  record.activity = std::string(activity);
  const Settings& settings = program.settings;
  if (activity == "listen song") {
    // The clamp keeps the table index within 0 to 9, so a setting of 12 reads song 9.
    const auto number = static_cast<std::size_t>(std::clamp(settings.songNumber, 0, 9));
    record.what = "song " + std::to_string(number) + " " + program.songTable.songs[number].name;
    if (settings.keyshift != 0) record.what += " keyshift " + std::to_string(settings.keyshift);
  } else {
    record.what = std::string(pitch::name(pitch::noteNumber(settings.keyshift, 3))) + " " + settings.style;
  }
  // The length of the whole run, while right counts only the hits: stopped after 5 of 16 notes,
  // the record holds 16 and 5.
  record.notes = static_cast<int>(notesInRun);
  record.right = report.notes;
  record.wrong = report.wrongNotes;
  record.seconds = report.seconds;
  // The same wrong note again counts up one mistake.
  for (const auto& [asked, played] : report.wrongPlayed) {
    PracticeRecord one;
    // Each wrong note is merged in as a small record of its own, with zero runs because it belongs
    // to this run and is not another.
    one.runs = 0;
    one.mistakes.push_back({logNoteName(asked, true), logNoteName(played, true)});
    addPracticeRecord(record, one);
  }
  if (report.timed) logTiming(record, report.offsetsMs);
  return record;
}

void logListenRun(Program& program, const ListenReport& report, std::size_t notesInRun,
                  std::string_view activity) {
  logPractice(program, listenRecord(program, report, notesInRun, activity));
}

}  // namespace fw
