// The page has no MusicXML reader: its XML library (pugixml) is not built for the web here, since
// Debian ships it without its sources, and neither is the zip library (libzip) that opens a
// compressed score. A score, compressed or not, is refused with a word on where it is read.

#include "import_failure.h"
#include "musicxml_reader.h"
#include "mxl_reader.h"

namespace fw::import {

namespace {

[[noreturn]] void refuseScore() {
  throw ImportFailure{exitStatus::unreadableInput,
                      "MusicXML scores are not read in the page; fretwise-import on the desktop reads them"};
}

}  // namespace

Score readMusicXml(std::string_view /*text*/) { refuseScore(); }

MxlScore readMxl(std::string_view /*bytes*/, const MxlLimits& /*limits*/) { refuseScore(); }

}  // namespace fw::import
