#pragma once

#include <string>

namespace fw {

class FieldReader;
struct Settings;

// The ear training's lines of the setup file, one a setting, each read and written by the row of
// the extra settings that names it:
//   "Ear intervals","m3 M3 P5"   the intervals asked, by their short names
//   "Ear chords","maj min 7"     the chord qualities asked
//   "Ear direction","falling"    rising, falling, together or mixed
//   "Ear key",7                  the melodies' key, 0 = C .. 11 = B
namespace ear_lines {

bool readIntervals(FieldReader& fields, Settings& settings);
std::string writeIntervals(const Settings& settings);
bool intervalsAreDefault(const Settings& settings);

bool readChords(FieldReader& fields, Settings& settings);
std::string writeChords(const Settings& settings);
bool chordsAreDefault(const Settings& settings);

bool readDirection(FieldReader& fields, Settings& settings);
std::string writeDirection(const Settings& settings);
bool directionIsDefault(const Settings& settings);

bool readKey(FieldReader& fields, Settings& settings);
std::string writeKey(const Settings& settings);
bool keyIsDefault(const Settings& settings);

}  // namespace ear_lines

}  // namespace fw
