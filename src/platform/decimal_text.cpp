#include "platform/decimal_text.h"

#include <cctype>
#include <cstdlib>
#include <string>

namespace fw {

namespace {

bool isDigit(std::string_view text, std::size_t i) {
  return i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]));
}

}  // namespace

double leadingNumber(std::string_view text) {
  std::size_t start = 0;
  while (start < text.size() && text[start] == ' ') ++start;
  std::size_t end = start;
  if (end < text.size() && (text[end] == '+' || text[end] == '-')) ++end;
  std::size_t digits = 0;
  while (isDigit(text, end)) ++end, ++digits;
  if (end < text.size() && text[end] == '.') {
    ++end;
    while (isDigit(text, end)) ++end, ++digits;
  }
  if (digits == 0) return 0;
  // An exponent counts only when digits follow it: "2e" reads as 2.
  if (end < text.size() && (text[end] == 'e' || text[end] == 'E')) {
    std::size_t exponent = end + 1;
    if (exponent < text.size() && (text[exponent] == '+' || text[exponent] == '-')) ++exponent;
    if (isDigit(text, exponent)) {
      end = exponent;
      while (isDigit(text, end)) ++end;
    }
  }
  // Only the part checked above reaches strtod, so it never sees "inf", "nan" or hexadecimal.
  const std::string number(text.substr(start, end - start));
  return std::strtod(number.c_str(), nullptr);
}

}  // namespace fw
