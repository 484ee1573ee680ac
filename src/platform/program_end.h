#pragma once

#include <string>

namespace fw {

// Thrown from the one place where the program ends; the window program and the headless driver
// catch it. Nothing else throws across subsystems.
struct ProgramEnd {
  enum class Reason {
    quit,          // the user confirmed quitting
    stop,          // a fatal stop; message holds what was printed, lines joined by one blank
    windowClosed,  // the window was closed from any wait
    scriptEnded,   // the headless script ran out
  };
  Reason reason = Reason::quit;
  std::string message;
};

}  // namespace fw
