#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/host.h"
#include "platform/music_macro.h"
#include "platform/random.h"
#include "platform/screen.h"
#include "shell/ear_settings.h"
#include "shell/instruments.h"
#include "shell/latency_setting.h"
#include "shell/practice_settings.h"
#include "shell/setting_ranges.h"
#include "shell/song_table.h"

namespace fw {

// The practice settings: the nine the setup file has always kept, in its order, then the ones of
// its extra lines.
struct Settings {
  int speed = 150;
  int octaves = 1;
  int direction = 0;  // 0 low to high, 1 high to low, 2 both
  std::string directionLabel = "forward";
  int keyshift = 0;  // pitch class of the key, 0 = C
  int capo = 1;      // 0 = no capo
  std::string mute = "N";
  int songNumber = 0;
  std::string style = "Ionian";
  // The instrument, kept on the setup file's extra lines: a tuning of the table by name, the
  // user's own tuning (six note names, used when the tuning is "Own") and the hand that frets.
  std::string tuning = "Standard";
  std::string ownTuning = "E A D G B E";
  std::string leftHanded = "N";
  // The practice tools, kept on extra lines too: the speed trainer, and the beats of metronome ticks
  // that count continuous play in (0 none; the menu turns on a bar of four).
  SpeedTrainer trainer{};
  int countInBeats = 0;
  // The sound's round trip as the latency calibration measured it (shell/latency_setting.h), kept on
  // an extra line of its own once measured.
  int latencyMs = kLatencyUnset;
  // The pitch of A4 in whole hertz that every note is tuned from, the program's tones and what
  // listening hears alike: for a guitar tuned to a band or a recording a little off the standard.
  int referenceA4Hz = 440;
  // What the ear training asks (shell/ear_settings.h), kept on extra lines of its own.
  EarSettings ear{};

  bool operator==(const Settings&) const = default;
};

// The instrument of the settings, worked out from them once and kept: worked out again only when the
// settings differ from those it was worked out from, whoever changed them (a menu, a setup file read,
// a test).
class KeptInstrument {
 public:
  const Instrument& of(const Settings& settings) {
    if (!instrument_ || settings != from_) {
      instrument_ = instrumentOf(settings);
      from_ = settings;
    }
    return *instrument_;
  }

 private:
  Settings from_;
  std::optional<Instrument> instrument_;
};

// The play modes a practice menu puts in modeKey before it starts a player or the pendulum.
namespace playMode {
inline constexpr std::string_view continuous = "s";
inline constexpr std::string_view step = "i";
inline constexpr std::string_view metronome = "m";
}  // namespace playMode

enum class ClockState { off, held, running };

// The half-second clock that shows the time of day on the practice and metronome screens.
struct Clock {
  ClockState state = ClockState::off;
  long long lastTick = -1;   // number of the last half-second tick seen
  bool tickPending = false;  // a tick fell due while held
};

// All state the program shares, created once at start and handed to every routine.
struct Program {
  explicit Program(Host& hostToUse) : host(hostToUse) { host.attachScreen(screen); }
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  Host& host;
  Screen screen;
  MusicMacro music;
  Random random;
  Clock clock;
  // Where the last timed wait ended, so loops of waits keep their pace.
  double lastDelayDeadline = -1e9;
  // When the last sound placed ahead on the sound clock ends, so a new beat starts after it.
  double placedSoundEnd = 0;

  Settings settings;
  // Read through instrumentOf(program).
  mutable KeptInstrument keptInstrument;
  // The section of a song that continuous play loops.
  LoopSection loop;
  // The speed the pass being played runs at while the speed trainer is on; 0 when play runs at the
  // speed setting.
  int passSpeed = 0;
  std::string metronomeNote = "c";
  double noteLength = 4;  // in sixteenths
  std::string modeKey;    // last main-menu key, or one of the playMode letters
  std::string lastKey;
  std::string editText;
  int editBoxX = -1;
  int editBoxY = -1;
  int ioErrorFlag = 0;
  SongTable songTable;
  int songFileLoaded = 0;
  // The folder the program's files are taken from when their names are relative: the current
  // directory when empty.
  std::filesystem::path fileFolder;
  std::string setupFileName = "fretw.sup";
  std::string songFileName = "fretw.sng";
  int clockInMetronome = 0;

  // The fretboard marker: top-left of the saved square under it, -1 when none is shown.
  int markerX = -1;
  int markerY = -1;
  SavedImage markerBackground;
  // The bare staff's note column, to wipe the previous note.
  SavedImage staffImage;
  // String and fret of the note being marked.
  int noteString = 1;
  int noteFret = 0;
};

// The A4 the program tunes its tones and its hearing from, in hertz: the setting, brought into its
// range.
inline double referenceA4Hz(const Program& program) {
  return kReferenceA4Range.clamp(program.settings.referenceA4Hz);
}

}  // namespace fw
