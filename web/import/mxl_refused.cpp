// The page has no zip library (libzip is not built for the web here) and no MusicXML reader for what
// an archive holds: a compressed score is refused with the same word on where it is read.

#include "import_failure.h"
#include "mxl_reader.h"

namespace fw::import {

MxlScore readMxl(std::string_view /*bytes*/, const MxlLimits& /*limits*/) {
  throw ImportFailure{exitStatus::unreadableInput,
                      "MusicXML scores are not read in the page; fretwise-import on the desktop reads them"};
}

}  // namespace fw::import
