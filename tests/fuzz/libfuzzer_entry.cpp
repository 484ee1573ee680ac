// The libFuzzer program of one target; FRETWISE_FUZZ_TARGET_NAME names it in fuzz_targets.h.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzz_targets.h"

namespace {

const fw::fuzz::Entry kEntry = [] {
  for (const fw::fuzz::Target& target : fw::fuzz::kTargets)
    if (target.name == FRETWISE_FUZZ_TARGET_NAME) return target.entry;
  std::abort();
}();

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kEntry(data, size);
  return 0;
}
