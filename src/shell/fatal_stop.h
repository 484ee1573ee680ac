#pragma once

#include <initializer_list>
#include <string_view>

namespace fw {

struct Program;

// Prints the lines at the text cursor, one under the other, and ends the program with them.
[[noreturn]] void fatalStop(Program& program, std::initializer_list<std::string_view> lines);

}  // namespace fw
