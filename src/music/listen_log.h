#pragma once

#include <cstddef>
#include <string_view>

#include "platform/practice_log.h"

namespace fw {

struct Program;
struct ListenReport;

// The practice log's record of a listened run of `notesInRun` notes: the scale and key of the
// settings ("listen scale") or the song ("listen song"), the notes hit and the wrong ones with
// what was played instead, the timing when timed, the time taken.
PracticeRecord listenRecord(Program& program, const ListenReport& report, std::size_t notesInRun,
                            std::string_view activity);
// That record, kept in the log.
void logListenRun(Program& program, const ListenReport& report, std::size_t notesInRun,
                  std::string_view activity);

}  // namespace fw
