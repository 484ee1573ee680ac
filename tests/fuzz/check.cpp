/*
 * Reports a failed condition on stderr, then aborts.
 */
#include <cstdio>
#include <cstdlib>

#include "fuzz_targets.h"

namespace fw::fuzz {

void check(bool condition, std::string_view finding) {
  if (condition) return;
  // The length is passed because a string_view may lack a terminating zero.
  std::fprintf(stderr, "fuzz finding: %.*s\n", static_cast<int>(finding.size()), finding.data());
  std::abort();
}

}  // namespace fw::fuzz
