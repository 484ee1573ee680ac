/*
 * Cuts the bytes into number and text fields with one cursor, at_, that only moves forward. Both
 * readers skip blanks, collect bytes up to the end of the field, then let takeSeparator step over
 * the comma or line end, so the next call starts on the next field and callers must read in file
 * order.
 */
#include "platform/field_reader.h"

#include <limits>

#include "platform/decimal_text.h"

namespace fw {

namespace {

constexpr int kQuote = '"';

bool isBlank(int c) {
  return c == ' ' || c == '\t';
}

bool isLineEnd(int c) {
  return c == '\r' || c == '\n';
}

}  // namespace

bool FieldReader::skipBlanks() {
  while (isBlank(peek())) ++at_;
  return peek() != -1;
}

void FieldReader::takeSeparator() {
  while (isBlank(peek())) ++at_;
  const int c = peek();
  if (c == ',' || c == '\n') {
    ++at_;
  } else if (c == '\r') {
    ++at_;
    // CR LF is one separator: an LF left behind would read as an empty field, a 0 or an empty
    // text.
    if (peek() == '\n') ++at_;
  }
}

std::optional<double> FieldReader::readNumber() {
  if (!skipBlanks()) return std::nullopt;
  const std::size_t start = at_;
  for (int c = peek(); c != -1 && c != ',' && !isLineEnd(c) && !isBlank(c); c = peek()) ++at_;
  const std::string_view text = bytes_.substr(start, at_ - start);
  takeSeparator();
  // Checked after the separator is taken, so an overlong field still leaves the reader at the next
  // one.
  if (text.size() > kMaxNumberLength) return std::numeric_limits<double>::quiet_NaN();
  return leadingNumber(text);
}

std::optional<std::string> FieldReader::readText() {
  if (!skipBlanks()) return std::nullopt;
  if (peek() == kQuote) {
    const std::size_t start = ++at_;
    for (int c = peek(); c != -1 && c != kQuote; c = peek()) {
      // A closing quote right after 255 characters ends the loop first; a 256th character cuts the
      // text.
      if (at_ - start == kMaxTextLength)
        return std::string(bytes_.substr(start, at_ - start));  // the rest is the next field
      ++at_;
    }
    std::string text(bytes_.substr(start, at_ - start));
    if (peek() == kQuote) {
      ++at_;
      // Whatever stands between the closing quote and the separator belongs to no field.
      for (int c = peek(); c != -1 && c != ',' && !isLineEnd(c); c = peek()) ++at_;
      takeSeparator();
    }
    return text;
  }
  const std::size_t start = at_;
  for (int c = peek(); c != ',' && !isLineEnd(c); c = peek()) {
    if (c == -1) return std::nullopt;  // cut off by the end of the file
    if (at_ - start == kMaxTextLength) return std::string(bytes_.substr(start, at_ - start));
    ++at_;
  }
  std::string text(bytes_.substr(start, at_ - start));
  takeSeparator();
  return text;
}

bool FieldReader::atEnd() {
  for (int c = peek(); isBlank(c) || isLineEnd(c); c = peek()) ++at_;
  return peek() == -1;
}

}  // namespace fw
