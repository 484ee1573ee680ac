/*
 * Prints the lines, then throws them as a ProgramEnd, joined by spaces into one message, so
 * control never returns to the caller.
 */
#include "shell/fatal_stop.h"

#include <string>

#include "platform/program_end.h"
#include "shell/program.h"

namespace fw {

void fatalStop(Program& program, std::initializer_list<std::string_view> lines) {
  std::string message;
  for (std::string_view line : lines) {
    program.screen.print(line);
    program.screen.endLine();
    if (!message.empty()) message += ' ';
    message += line;
  }
  throw ProgramEnd{ProgramEnd::Reason::stop, message};
}

}  // namespace fw
