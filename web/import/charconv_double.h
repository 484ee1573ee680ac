#pragma once

// Debian's emscripten has libc++ 14, whose <charconv> has no std::to_chars for a double; the
// importer's song-file writer uses it. Forced into that one file of the page's importer build
// (web/CMakeLists.txt), this gives it the shortest text that reads back as the same double, as
// to_chars does, through the C library.

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <system_error>

namespace std {

inline to_chars_result to_chars(char* first, char* last, double value) {
  for (int digits = 1; digits <= 17; ++digits) {
    char text[40];
    const int length = std::snprintf(text, sizeof text, "%.*g", digits, value);
    if (length <= 0 || std::strtod(text, nullptr) != value) continue;
    if (length > last - first) return {last, errc::value_too_large};
    for (int i = 0; i < length; ++i) first[i] = text[i];
    return {first + length, errc{}};
  }
  return {last, errc::value_too_large};
}

}  // namespace std
