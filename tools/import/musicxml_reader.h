#pragma once

#include <string_view>

#include "melody.h"

namespace fw::import {

// Reads an uncompressed MusicXML score (score-partwise): every part becomes a melody of its
// sounding pitches (a transposing part's written notes moved by its transposition), with a bar
// line at every measure. Ties join their notes into one tone; grace notes, cue notes and unpitched
// (percussion) notes are left out. The bars are laid out in playing order (see playingOrder): plain
// repeats stay repeats, volta brackets and jumps are written out. A damaged score, or one that is
// no MusicXML, throws ImportFailure naming the line where reading failed.
Score readMusicXml(std::string_view text);

}  // namespace fw::import
