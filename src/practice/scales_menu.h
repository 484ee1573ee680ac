#pragma once

#include <span>
#include <string>
#include <string_view>

#include "shell/menu_rows.h"

namespace fw {

struct Program;

// Mode (style) choice and the two ways of playing the scale; returns on "e" or Escape.
void scalesMenu(Program& program);
// Its lines, one a row; the tests check every menu's rows together.
std::span<const MenuRow> scalesMenuRows();

// The style choice; returns after one accepted choice or Escape, leaving its screen for the caller
// to draw over.
void styleMenu(Program& program);
// A line of the style menu, "i -> Ionian": a style's key and label, or the page turn's.
std::string styleMenuLine(std::string_view key, std::string_view label);

}  // namespace fw
