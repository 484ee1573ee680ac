#include "square_picture.h"

namespace fw {

bool onScreen(const ScreenSquare& square) {
  return square.side >= 1 && square.x >= 0 && square.y >= 0 && square.x + square.side <= kScreenWidth &&
         square.y + square.side <= kScreenHeight;
}

std::vector<std::uint8_t> scaledSquare(const Screen::Pixels& screen, const ScreenSquare& square, int size) {
  if (!onScreen(square) || size < 1) return {};
  // The centre of pixel i of the result lies (i + 1/2) * side / size into the square; kept in whole
  // numbers so that every size samples the same columns on every machine.
  const auto source = [&](int i) { return (2 * i + 1) * square.side / (2 * size); };
  std::vector<std::uint8_t> picture;
  picture.reserve(static_cast<std::size_t>(size) * size);
  for (int row = 0; row < size; ++row) {
    const int y = square.y + source(row);
    for (int column = 0; column < size; ++column) {
      picture.push_back(screen[static_cast<std::size_t>(y) * kScreenWidth + square.x + source(column)]);
    }
  }
  return picture;
}

}  // namespace fw
