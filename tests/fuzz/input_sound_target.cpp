#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_targets.h"
#include "input_sound_file.h"
#include "platform/host.h"

namespace fw::fuzz {

void inputSound(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::vector<float> samples;
  std::string error;
  const bool read = decodeInputSound(bytes, false, samples, error);
  check(read == error.empty(), "a reading with an error, or a refusal without one");
  if (!read) {
    check(samples.empty(), "samples left after a refusal");
    return;
  }
  // A frame is a byte at the least, and the lowest rate read is resampled up the most.
  const double most = static_cast<double>(size) * kInputRateHz / kInputFileRatesHz[0] + 1;
  check(static_cast<double>(samples.size()) <= most, "more samples than the bytes can hold");
  check(static_cast<double>(samples.size()) <= kLongestInputSeconds * kInputRateHz + 1,
        "longer than the longest sound read");

  // The same bytes read again are the same samples.
  std::vector<float> again;
  std::string errorAgain;
  check(decodeInputSound(bytes, false, again, errorAgain), "read once but not twice");
  check(again.size() == samples.size(), "another length read twice");
  for (std::size_t i = 0; i < samples.size(); ++i)
    check(again[i] == samples[i] || (std::isnan(again[i]) && std::isnan(samples[i])),
          "other samples read twice");
}

}  // namespace fw::fuzz
