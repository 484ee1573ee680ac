#pragma once

#include <span>

#include "shell/menu_rows.h"

namespace fw {

struct Program;

// Song practice: the selected song, picking another, reading another song file, and playing the
// song continuously or one slot a key; returns on "e" or Escape.
void songMenu(Program& program);
// Its lines, one a row.
std::span<const MenuRow> songMenuRows();
// The ten song numbers with the titles the song file holds; a digit of a present song selects it.
// Returns on Escape or after a pick.
void songList(Program& program);

}  // namespace fw
