#pragma once

namespace fw {

struct Program;

// The guitar neck along the left edge, of the settings' instrument and hand: body edge, fret
// wires, nut, headstock, string trees, strings, position dots and, when a capo is set, the capo bar. Forgets
// any fretboard marker.
void drawNeck(Program& program);
// Moves program.noteString/noteFret (a note's home position) to a string and fret at or above the
// capo with the same pitch, on the strings of the settings' instrument; a note below the capo on
// the lowest string is a fatal stop.
void resolvePosition(Program& program);

}  // namespace fw
