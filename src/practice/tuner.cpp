#include "practice/tuner.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "music/input_meter.h"
#include "music/listening.h"
#include "music/note_output.h"
#include "music/note_table.h"
#include "platform/palette.h"
#include "screen/neck.h"
#include "screen/note_markers.h"
#include "screen/practice_screen.h"
#include "shell/instruments.h"
#include "shell/keyboard_input.h"
#include "shell/program.h"
#include "shell/screen_layout.h"
#include "shell/waits.h"

namespace fw {

namespace {

constexpr double kTunerNoteLength = 4;  // sixteenths: a quarter note on, a quarter rest off
constexpr std::string_view kSilence = "s";
constexpr std::string_view kExit = "e";
constexpr std::string_view kListen = "l";
constexpr std::string_view kChromatic = "c";

// The listening panel, in the box of the key help. The meter spans +-50 cents.
constexpr int kMeterLeft = 300, kMeterRight = 474, kMeterTop = 84, kMeterBottom = 117;
constexpr int kMeterCentre = 387;
constexpr double kPixelsPerCent = 1.6;
constexpr int kScaleY = 110;
constexpr int kCentsRow = 5;
// The cents are centred in this field, over the meter's centre.
constexpr int kCentsColumn = 39;
constexpr std::size_t kCentsWidth = 20;
constexpr int kStringMarkColumn = 75;
// Readings a shown pitch is the median of (about 50 ms), and how long a silence must last before
// the reading goes off the panel.
constexpr std::size_t kSmoothedReadings = 9;
constexpr double kForgetAfterSeconds = 0.3;
// What the panel has marked besides a note: nothing, or something to be drawn again whatever it is.
constexpr int kNoneMarked = kLowestNote - 1;
constexpr int kMarkAgain = kLowestNote - 2;

// The string a key sounds: "1" the lowest, up to the instrument's number of strings; 0 for none.
int stringOfKey(std::string_view key, int stringCount) {
  if (key.size() != 1 || key[0] < '1' || key[0] > '0' + stringCount) return 0;
  return key[0] - '0';
}

void fillBox(Screen& screen, int left, int top, int right, int bottom, int colour) {
  for (int y = top; y <= bottom; ++y) screen.line(left, y, right, y, colour);
}

// The median of the last readings with a pitch: steady to a hundredth of a cent on a steady tone,
// and a stray reading in a pluck's attack never shows.
class SmoothedPitch {
 public:
  void add(const PitchReading& reading) {
    if (reading.frequencyHz > 0) {
      recent_.push_back(reading.frequencyHz);
      if (recent_.size() > kSmoothedReadings) recent_.erase(recent_.begin());
      lastHeardSeconds_ = reading.seconds;
    } else if (reading.seconds - lastHeardSeconds_ > kForgetAfterSeconds) {
      recent_.clear();
    }
  }
  double frequencyHz() const {
    if (recent_.size() < kSmoothedReadings / 2 + 1) return 0;
    std::vector<double> sorted(recent_);
    std::sort(sorted.begin(), sorted.end());
    return sorted[sorted.size() / 2];
  }

 private:
  std::vector<double> recent_;
  double lastHeardSeconds_ = -1e9;
};

void drawListeningHelp(Program& program, bool chromatic) {
  Screen& screen = program.screen;
  fillBox(screen, 296, 16, 478, 118, colour::black);
  screen.printAt(2, kPanelLabelColumn, "  s  -->   Stop");
  screen.printAt(3, kPanelLabelColumn, chromatic ? "  c  -->   Strings" : "  c  -->   Chromatic");
  screen.printAt(4, kPanelLabelColumn, "  e  -->   Exit");
}

void drawMeter(Program& program, const TunerReading& reading) {
  Screen& screen = program.screen;
  fillBox(screen, kMeterLeft, kMeterTop, kMeterRight, kMeterBottom, colour::black);
  screen.line(kMeterLeft + 7, kScaleY, kMeterRight - 7, kScaleY, colour::cyan);
  for (int cents = -50; cents <= 50; cents += 10) {
    const int x = kMeterCentre + static_cast<int>(std::lround(cents * kPixelsPerCent));
    const int height = cents == 0 ? 14 : (cents % 50 == 0 ? 9 : 5);
    screen.line(x, kScaleY - height, x, kScaleY, cents == 0 ? colour::white : colour::cyan);
  }
  if (!reading.heard) return;
  const double shown = std::clamp(reading.cents, -50.0, 50.0);
  const int x = kMeterCentre + static_cast<int>(std::lround(shown * kPixelsPerCent));
  const int needle = reading.inTune ? colour::lightGreen : colour::yellow;
  screen.line(x - 1, kMeterTop + 2, x - 1, kMeterBottom - 2, needle);
  screen.line(x, kMeterTop, x, kMeterBottom, needle);
  screen.line(x + 1, kMeterTop + 2, x + 1, kMeterBottom - 2, needle);
  if (reading.inTune) {
    // The in-tune mark: a green diamond over the centre.
    // The in-tune mark: a green diamond each side of the needle.
    for (const int side : {-1, 1}) {
      const int cx = kMeterCentre + side * 14;
      const int cy = kScaleY - 10;
      for (int d = 0; d <= 5; ++d) {
        screen.line(cx - (5 - d), cy - d, cx + (5 - d), cy - d, colour::lightGreen);
        screen.line(cx - (5 - d), cy + d, cx + (5 - d), cy + d, colour::lightGreen);
      }
    }
  }
}

void drawReading(Program& program, const TunerReading& reading, int& markedNote) {
  Screen& screen = program.screen;
  const std::string text = reading.heard ? centsText(reading.cents) : "";
  std::string field((kCentsWidth - std::min(kCentsWidth, text.size())) / 2, ' ');
  field += text;
  field.resize(kCentsWidth, ' ');
  screen.printAt(kCentsRow, kCentsColumn, field);
  drawMeter(program, reading);
  const Instrument instrument = instrumentOf(program);
  for (int s = 1; s <= instrument.stringCount; ++s)
    screen.printAt(2 + s, kStringMarkColumn, reading.heard && reading.string == s ? "<-" : "  ");
  const int note = reading.heard ? reading.note : kNoneMarked;
  if (note == markedNote) return;
  markedNote = note;
  // A note the instrument does not reach (heard in chromatic mode) is named nowhere on its neck.
  if (reading.heard && instrument.plays(note)) {
    markNote(program, note);
  } else {
    screen.printAt(noteNameRow, noteNameColumn, "  ");
    restoreStaff(program);
    removeFretMarker(program);
  }
}

// Listens until a key other than "c" comes, and returns that key, the listening panel taken off.
// When nothing comes in (silence, or no device), the cents' field says so and nothing is shown as
// read: a needle left standing at the centre would look in tune.
std::string listenTuner(Program& program) {
  Listening listening(program);
  bool chromatic = false;
  drawListeningHelp(program, chromatic);
  InputMeter meter(program);
  NoticeField notice({kCentsRow, kCentsColumn}, kCentsWidth, NoticeField::kCentred);
  SmoothedPitch pitch;
  int markedNote = kNoneMarked;
  TunerReading shown;
  drawReading(program, shown, markedNote);
  notice.show(program, inputNotice(listening));
  for (;;) {
    const std::string key = pollKeyboard(program);
    if (key == kChromatic) {
      chromatic = !chromatic;
      drawListeningHelp(program, chromatic);
      markedNote = kMarkAgain;
      drawReading(program, shown, markedNote);
      if (notice.shown() != InputNotice::none) notice.redraw(program);
      continue;
    }
    if (!key.empty()) {
      removeFretMarker(program);
      drawTunerScreen(program);
      return key;
    }
    for (const PitchReading& reading : listening.next()) pitch.add(reading);
    meter.show(listening);
    const InputNotice nothing = inputNotice(listening);
    if (nothing != InputNotice::none) {
      // What was last heard goes with it.
      pitch = SmoothedPitch{};
      if (shown.heard) {
        shown = TunerReading{};
        drawReading(program, shown, markedNote);
        notice.redraw(program);
      }
      notice.show(program, nothing);
      continue;
    }
    // The field is the cents' again.
    const bool noticeGone = notice.show(program, InputNotice::none);
    const TunerReading now =
        tunerReading(pitch.frequencyHz(), chromatic, instrumentOf(program), referenceA4Hz(program));
    // Drawn when what it shows changes: a whole cent, the note, or heard or not.
    if (noticeGone || now.heard != shown.heard || now.note != shown.note || now.string != shown.string ||
        std::lround(now.cents) != std::lround(shown.cents) || now.inTune != shown.inTune) {
      shown = now;
      drawReading(program, shown, markedNote);
    }
  }
}

}  // namespace

std::string tunerChoice(std::string_view key, std::string_view tunerKey, int stringCount) {
  if (stringOfKey(key, stringCount) != 0 || key == kSilence || key == kExit) return std::string(key);
  return std::string(tunerKey);
}

TunerReading tunerReading(double frequencyHz, bool chromatic, const Instrument& instrument, double a4Hz) {
  TunerReading reading;
  if (!(frequencyHz > 0)) return reading;
  reading.heard = true;
  if (chromatic) {
    const HeardNote heard = nearestNote(frequencyHz, a4Hz);
    reading.note = heard.note;
    reading.cents = heard.cents;
  } else {
    double nearest = 1e9;
    for (int s = 1; s <= instrument.stringCount; ++s) {
      const double cents = 1200.0 * std::log2(frequencyHz / noteFrequency(instrument.openNote(s), a4Hz));
      if (std::abs(cents) < std::abs(nearest)) {
        nearest = cents;
        reading.string = s;
        reading.note = instrument.openNote(s);
      }
    }
    reading.cents = nearest;
  }
  reading.inTune = std::abs(reading.cents) <= kInTuneCents;
  return reading;
}

std::string centsText(double cents) {
  const long whole = std::lround(cents);
  return (whole > 0 ? "+" : "") + std::to_string(whole) + " cents";
}

void drawTunerScreen(Program& program) {
  Screen& screen = program.screen;
  screen.clear();
  drawNeck(program);
  drawPracticeFrames(program);
  drawStaff(program);
  // A line a string, the lowest first: its key and the name of its open note.
  const Instrument instrument = instrumentOf(program);
  for (int s = 1; s <= instrument.stringCount; ++s) {
    screen.printAt(
        2 + s, kKeyHelpPlace.column,
        "   " + std::to_string(s) + "  -->  " + std::string(noteEntry(instrument.openNote(s)).name));
  }
  screen.printAt(4, kPanelLabelColumn, "  s  -->   Stop");
  screen.printAt(5, kPanelLabelColumn, "  e  -->   Exit");
  screen.printAt(6, kPanelLabelColumn, "  l  -->   Listen");
  drawNoteLabel(program);
}

void tuner(Program& program) {
  drawTunerScreen(program);
  program.noteLength = kTunerNoteLength;
  std::string tunerKey(kSilence);
  for (;;) {
    // A key is read only between two cycles, one a cycle, in the order typed. In silence nothing
    // is due until a key comes, so the loop waits for one rather than polling on and on.
    if (tunerKey == kSilence) {
      waitKey(program);
    } else {
      program.lastKey = pollKeyboard(program);
    }
    // Listening takes the place of the reference tone, which the microphone would hear too; it
    // ends with the next key, which then counts as if typed here ("l" again: silence).
    while (program.lastKey == kListen) {
      const std::string ending = listenTuner(program);
      program.lastKey = ending == kListen ? std::string(kSilence) : ending;
      tunerKey = kSilence;
    }
    const Instrument instrument = instrumentOf(program);
    const std::string k = tunerChoice(program.lastKey, tunerKey, instrument.stringCount);
    if (k == kExit) return;
    if (const int string = stringOfKey(k, instrument.stringCount)) {
      showNote(program, instrument.openNote(string));
      clearAndRest(program);
    }
    tunerKey = k;
  }
}

}  // namespace fw
