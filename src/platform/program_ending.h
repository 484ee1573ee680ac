#pragma once

#include <exception>
#include <string>

#include "platform/program_end.h"

namespace fw {

// How a run of the program ended, told the same way in every host: by its own end (quit, the
// window closed, the script ran out), by a fatal stop with the message it printed, or by a failure
// nothing in the program caught, with what it said. Each host then ends its own way: the window
// and the page leave a stop's last screen shown whole with its message, the window keeping it up
// for kStopScreenSeconds or until a key; the headless driver writes the end into its report.
struct Ending {
  enum class Kind { finished, stopped, failed };
  Kind kind = Kind::finished;
  ProgramEnd::Reason reason = ProgramEnd::Reason::quit;  // finished and stopped
  std::string message;                                   // stopped and failed; "" otherwise
};

// How long a window keeps a fatal stop's last screen up when no key dismisses it.
constexpr double kStopScreenSeconds = 10.0;

inline Ending endingOf(const ProgramEnd& end) {
  if (end.reason == ProgramEnd::Reason::stop) return {Ending::Kind::stopped, end.reason, end.message};
  return {Ending::Kind::finished, end.reason, ""};
}

// The ending an exception thrown out of the program tells: inline, so that it is built where the
// host catches (the page catches in its main file alone).
inline Ending endingOf(const std::exception_ptr& thrown) {
  try {
    std::rethrow_exception(thrown);
  } catch (const ProgramEnd& end) {
    return endingOf(end);
  } catch (const std::exception& error) {
    return {Ending::Kind::failed, ProgramEnd::Reason::quit, error.what()};
  } catch (...) {
    return {Ending::Kind::failed, ProgramEnd::Reason::quit, "an unknown failure"};
  }
}

}  // namespace fw
