#pragma once

#include <string>
#include <utility>
#include <vector>

namespace fw {

struct Program;

// The nine settings and the shared state, as name and value, in a fixed order. Texts are given as
// they are, with control characters written as \xNN so that every value stays on one line.
std::vector<std::pair<std::string, std::string>> describeState(const Program& program);

}  // namespace fw
