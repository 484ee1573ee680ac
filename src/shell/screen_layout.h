#pragma once

// Where things stand on the practice screen and the screens built on it (the tuner, the listened
// play, the quiz), and on the metronome's panel. Every drawer of a place reads it here, so moving
// one (the note head, the marker, a row of the panel) moves it for all of them at once. It sits on
// the shell's floor because the clock, which prints the time into the panels, lives there.

namespace fw {

// Where a line of text starts: row 1..30, column 1..80.
struct TextPlace {
  int row = 0;
  int column = 0;
};

// The staff's note column, (430, 160)-(490, 430): every note head, ledger line and sharp sign lies
// inside it, down to the head of the seven-string's B1 (its lowest row is 429).
constexpr int kNoteColumnLeft = 430;
constexpr int kNoteColumnTop = 160;
constexpr int kNoteColumnRight = 490;
constexpr int kNoteColumnBottom = 430;

// The centre column of the note head asked for, and of a wrong note played, drawn left of it.
constexpr int kNoteHeadX = 460;
constexpr int kWrongHeadX = 442;
// A note head's outer rim; its fill runs one pixel inside.
constexpr int kNoteHeadRadius = 9;
// The sharp sign's left end, right of the head; it reaches nine pixels on from there.
constexpr int kSharpLeft = 475;

// A fretboard marker: a dot of this radius, covering the square of this half-width round its
// centre (what is under that square is kept to put back).
constexpr int kMarkerRadius = 5;
constexpr int kMarkerReach = 6;

// The status panel, above the staff: its labels at one column, their values at another.
constexpr int kPanelLabelColumn = 40;
constexpr int kPanelValueColumn = 51;
constexpr int kTimeRow = 3;
constexpr int kSpeedRow = 4;
constexpr int kTempoRow = 5;
constexpr int kMuteRow = 6;
constexpr int kKeyshiftRow = 7;
constexpr int kNoteRow = 9;
// Where the name of the note being played is printed, after "Note:".
constexpr int noteNameRow = kNoteRow;
constexpr int noteNameColumn = kPanelValueColumn;
// Where the clock prints the time of day on the practice screen, after "Time:".
constexpr TextPlace kPanelTimePlace{kTimeRow, kPanelValueColumn};

// The key help, right of the status panel: a key a row from this row down.
constexpr TextPlace kKeyHelpPlace{4, 62};

// The metronome's panel, right of the pendulum: its labels, and where the clock prints the time.
constexpr int kMetronomeLabelColumn = 63;
constexpr int kMetronomeTimeRow = 11;
constexpr TextPlace kMetronomeTimePlace{kMetronomeTimeRow, 70};

}  // namespace fw
