#pragma once

#include <string_view>

namespace fw {

// Reads a number the way a decimal conversion reads text: leading blanks are skipped, then the
// longest leading part that forms a number (sign, digits, decimal point, exponent) gives the value.
// Text that does not begin with a number reads as 0. Used for typed numbers and for file fields.
double leadingNumber(std::string_view text);

}  // namespace fw
