#include "platform/field_reader.h"

#include "platform/decimal_text.h"
#include "platform/sequential_file.h"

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
  while (isBlank(file_.peek())) file_.get();
  return file_.peek() != -1;
}

void FieldReader::takeSeparator() {
  while (isBlank(file_.peek())) file_.get();
  const int c = file_.peek();
  if (c == ',') {
    file_.get();
  } else if (c == '\r') {
    file_.get();
    if (file_.peek() == '\n') file_.get();
  } else if (c == '\n') {
    file_.get();
  }
}

std::optional<double> FieldReader::readNumber() {
  if (!skipBlanks()) return std::nullopt;
  std::string text;
  for (int c = file_.peek(); c != -1 && c != ',' && !isLineEnd(c) && !isBlank(c); c = file_.peek()) {
    text += static_cast<char>(file_.get());
  }
  takeSeparator();
  return leadingNumber(text);
}

std::optional<std::string> FieldReader::readText() {
  if (!skipBlanks()) return std::nullopt;
  std::string text;
  if (file_.peek() == kQuote) {
    file_.get();
    for (int c = file_.peek(); c != -1 && c != kQuote; c = file_.peek()) {
      if (text.size() == kMaxTextLength) return text;  // the rest is the next field
      text += static_cast<char>(file_.get());
    }
    if (file_.get() == kQuote) {
      // Whatever stands between the closing quote and the separator belongs to no field.
      for (int c = file_.peek(); c != -1 && c != ',' && !isLineEnd(c); c = file_.peek()) file_.get();
      takeSeparator();
    }
    return text;
  }
  for (int c = file_.peek(); c != ',' && !isLineEnd(c); c = file_.peek()) {
    if (c == -1) return std::nullopt;  // cut off by the end of the file
    if (text.size() == kMaxTextLength) return text;
    text += static_cast<char>(file_.get());
  }
  takeSeparator();
  return text;
}

bool FieldReader::atEnd() {
  for (int c = file_.peek(); isBlank(c) || isLineEnd(c); c = file_.peek()) file_.get();
  return file_.peek() == -1;
}

}  // namespace fw
