#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz_targets.h"
#include "platform/decimal_text.h"

namespace fw::fuzz {

void leadingNumber(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const double value = fw::leadingNumber(text);

  // strtod's own view of the longest leading number, after the same blanks. It also reads
  // hexadecimal, "inf" and "nan" and skips other white space, which typed numbers do not; there the
  // two part ways and only the decimal cases are compared.
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) {
    check(value == 0, "blanks alone read as a number");
    return;
  }
  const char* start = text.c_str() + first;
  char* end = nullptr;
  const double reference = std::strtod(start, &end);
  const std::string_view part(start, static_cast<std::size_t>(end - start));
  if (part.find_first_not_of("+-.0123456789eE") != std::string_view::npos) return;
  if (std::string_view("\t\n\v\f\r").find(*start) != std::string_view::npos) return;
  check(value == reference, "leadingNumber differs from strtod on the same leading part");
}

}  // namespace fw::fuzz
