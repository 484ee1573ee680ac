// The page has no MusicXML reader: its XML library (pugixml) is not built for the web here, since
// Debian ships it without its sources, nor its zip library (libzip) for a compressed one. A score
// is refused with a word on where it is read.

#include "import_failure.h"
#include "musicxml_reader.h"
#include "mxl_reader.h"

namespace fw::import {

Score readMusicXml(std::string_view /*text*/) {
  throw ImportFailure{exitStatus::unreadableInput,
                      "MusicXML scores are not read in the page; fretwise-import on the desktop reads them"};
}

MxlScore readMxl(std::string_view /*bytes*/, const MxlLimits& /*limits*/) {
  throw ImportFailure{
      exitStatus::unreadableInput,
      "compressed MusicXML scores are not read in the page; fretwise-import on the desktop reads them"};
}

}  // namespace fw::import
