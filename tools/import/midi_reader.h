#pragma once

#include <string_view>

#include "melody.h"

namespace fw::import {

// Reads a standard MIDI file: every track becomes a melody of its notes (a note-on to its
// note-off, on any channel but the percussion channel 10, whose keys are drums, not pitches),
// with bar lines from the file's time signatures (4/4 where it gives none). The track's name is
// its first track-name event. A file that is damaged, or that the MIDI library could not read
// safely, throws ImportFailure naming what is wrong and where (midiForLibrary), or with what the
// library reported.
Score readMidi(std::string_view bytes);

}  // namespace fw::import
