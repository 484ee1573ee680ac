#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_targets.h"
#include "options/setup_file.h"
#include "shell/program.h"
#include "shell/setting_ranges.h"

namespace fw::fuzz {

void setupFile(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  Settings settings;
  readSetupFields(bytes, settings);

  // The reader takes only what a setting may hold, so the players never meet anything else.
  check(kSpeedRange.contains(settings.speed), "speed out of range");
  check(kOctavesRange.contains(settings.octaves), "octaves out of range");
  check(kDirectionRange.contains(settings.direction), "direction out of range");
  check(settings.directionLabel.size() <= 255, "a direction label longer than a text field");
  check(kKeyshiftRange.contains(settings.keyshift), "keyshift out of range");
  check(kCapoRange.contains(settings.capo), "capo out of range");
  check(settings.mute == kMuteOn || settings.mute == kMuteOff, "a mute that is neither Y nor N");
  check(kSongNumberRange.contains(settings.songNumber), "song number out of range");
  check(isStyleName(settings.style), "a style no player knows");

  // What was read is what "w" then writes, with the lines of the file no setting reads: read back,
  // it is the same, whole and valid, and keeps the same lines.
  const std::vector<std::string> kept = unknownSetupLines(bytes);
  const std::string written = setupFileText(settings, kept);
  Settings again;
  again.speed = 41;
  again.directionLabel = "not read";
  const SetupFileRead read = readSetupFields(written, again);
  check(read.complete && read.valid, "a setup file written from the settings read is not read back whole");
  check(again == settings, "the settings read differ after writing and reading them back");
  // As many as fit in a setup file's length are written.
  const std::vector<std::string> keptAgain = unknownSetupLines(written);
  check(keptAgain.size() <= kept.size() && std::equal(keptAgain.begin(), keptAgain.end(), kept.begin()),
        "the lines kept differ after writing and reading them back");
}

}  // namespace fw::fuzz
