/*
 * Appends a line of text for each record call to a file named by the environment. Without a name,
 * or if opening fails, file_ stays null and record does nothing.
 */
#include "present_trace.h"

#include <cstdlib>

namespace fw {

PresentTrace::PresentTrace() {
  const char* name = std::getenv("FRETWISE_PRESENT_TRACE");
  if (name == nullptr || *name == '\0') return;
  // Mode "w" empties an existing file, so a new trace replaces the last one.
  file_ = std::fopen(name, "w");
  if (file_ == nullptr) return;
  std::fputs("# seconds audible-frame frames-taken onset-frame rectangles\n", file_);
  std::fflush(file_);
}

PresentTrace::~PresentTrace() {
  if (file_ != nullptr) std::fclose(file_);
}

void PresentTrace::record(double seconds, double audibleFrame, std::int64_t framesTaken,
                          std::int64_t onsetFrame, int rectangles) {
  if (file_ == nullptr) return;
  std::fprintf(file_, "%.6f %.1f %lld %lld %d\n", seconds, audibleFrame, static_cast<long long>(framesTaken),
               static_cast<long long>(onsetFrame), rectangles);
  // Line by line: a run that ends abruptly keeps what it traced.
  std::fflush(file_);
}

}  // namespace fw
