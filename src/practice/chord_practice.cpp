/*
 * Shows chords on the neck and the staff, strums them and steps through a row of them by keys. The
 * menu in chordPractice picks one chord, a progression or a typed line, and each can lead to
 * practiseChords, which finds the voicings of the chord shown, draws, strums and then waits for a
 * key. Keys are read from program.lastKey after each wait, and nested screens overwrite it. The
 * listening check and the drill are handed down from the menu as functions; empty ones take their
 * keys off the screen.
 */
#include "practice/chord_practice.h"

#include <algorithm>
#include <string>
#include <vector>

#include "music/chord_display.h"
#include "platform/keys.h"
#include "screen/neck.h"
#include "screen/practice_screen.h"
#include "shell/instruments.h"
#include "shell/keyboard_input.h"
#include "shell/menu_frame.h"
#include "shell/menu_rows.h"
#include "shell/program.h"
#include "shell/screen_layout.h"
#include "shell/setting_ranges.h"
#include "shell/waits.h"

namespace fw {

namespace {

// The chord screen's panel: short labels, so the values (a kind in words, five note names) fit
// left of the divider from one column.
constexpr int kChordRow = 3;
constexpr int kKindRow = 4;
constexpr int kNotesRow = 5;
constexpr int kShapeRow = 6;
constexpr int kStepRow = 7;
constexpr int kTitleRow = kNoteRow;
constexpr int kChordValueColumn = kPanelLabelColumn + 7;
// The row of chords, below the panel's frame (which reaches row 28 for a deep staff), across it.
constexpr TextPlace kChordRowPlace{29, 38};
constexpr int kChordRowWidth = 41;
// What the listening says, below the clef, as the quiz's answer: two lines, left of the note
// column, whose ledger lines reach down past them for a deep staff.
constexpr TextPlace kVerdictPlace{24, 38};
constexpr int kVerdictWidth = 16;
// After a right strum the verdict stays this long before the next chord.
constexpr double kRightShownSeconds = 0.5;

// The menus' values, right of their lines.
constexpr int kMenuValueColumn = 44;
constexpr int kMenuValueWidth = 13;

// Each interval is added to the root and folded into one octave, in the order of the type's
// intervals: root 7 with interval 7 gives 14, and 14 % 12 picks name 2.
std::string notesText(Chord chord) {
  std::string text;
  const ChordType& type = typeOf(chord);
  for (int i = 0; i < type.count; ++i) {
    if (!text.empty()) text += ' ';
    text += pitch::kNames[static_cast<std::size_t>(
        (chord.root + type.intervals[static_cast<std::size_t>(i)]) % 12)];
  }
  return text;
}

// The chords in a row, the one shown in brackets; as many from the start as fit, or a stretch that
// keeps the one shown in view.
std::string chordRowText(std::span<const Chord> chords, std::size_t shown) {
  // Builds the row from chord `first` on and stops at the first name that does not fit whole. The
  // sum counts a blank before the first name too, and the marker once it is in, so it can stop a
  // column early but not run over.
  const auto text = [&chords, shown](std::size_t first) {
    std::string row;
    for (std::size_t i = first; i < chords.size(); ++i) {
      const std::string name = i == shown ? "[" + chordName(chords[i]) + "]" : chordName(chords[i]);
      if (row.size() + 1 + name.size() > static_cast<std::size_t>(kChordRowWidth)) break;
      if (!row.empty()) row += ' ';
      row += name;
      if (i == shown) row += '\x01';  // marks that the one shown got in
    }
    return row;
  };
  // Starts one chord later each time until the one shown gets in. With four-letter names and the
  // ninth shown, eight names take 39 columns and the bracketed one needs 7 more, past 41; from the
  // second chord on, seven names take 34, and 34 + 7 is just 41.
  for (std::size_t first = 0; first <= shown; ++first) {
    std::string row = text(first);
    const std::size_t mark = row.find('\x01');
    if (mark != std::string::npos) return row.erase(mark, 1);
  }
  return {};
}

// The sets of keys printHelp can list: without a check, with one, with a drill as well, and while
// the drill runs.
enum class Help { plain, listens, drills, drilling };

void printHelp(Program& program, bool row, Help help) {
  Screen& screen = program.screen;
  auto [at, column] = kKeyHelpPlace;
  // Seven lines reach the panel's frame below them from the usual row: they start a row higher.
  if (row && help == Help::drills) --at;
  if (help == Help::drilling) {
    screen.printAt(at++, column, " e:  ->Exit");
    screen.printAt(at, column, " Drilling");
    return;
  }
  if (row) {
    screen.printAt(at++, column, "<sp> ->NextChord");
    screen.printAt(at++, column, " b:  ->Back");
  }
  screen.printAt(at++, column, " v:  ->Shape");
  screen.printAt(at++, column, " s:  ->Strum");
  if (help != Help::plain) screen.printAt(at++, column, " l:  ->Listen");
  if (help == Help::drills) screen.printAt(at++, column, " d:  ->Drill");
  screen.printAt(at, column, " e:  ->Exit");
}

// Holds views only: the chords and the title stay the caller's and must outlive it. `shown`
// indexes the chords, `voicing` the list of voicings made for that one chord, which is passed
// beside it.
struct ChordScreen {
  std::span<const Chord> chords;
  std::string_view title;
  std::size_t shown = 0;
  std::size_t voicing = 0;
  Help help = Help::plain;
};

// The chords and the voicings must not be empty and both indexes must lie inside them, since
// nothing is checked here. The screen is cleared first, so a verdict has to be printed after this
// call, and strumming is left to the caller.
void drawChordScreen(Program& program, const ChordScreen& state, const std::vector<Voicing>& voicings) {
  Screen& screen = program.screen;
  const Chord chord = state.chords[state.shown];
  const Voicing& voicing = voicings[state.voicing];
  screen.clear();
  drawNeck(program);
  drawPracticeFrames(program);
  drawStaff(program);
  printHelp(program, state.chords.size() > 1, state.help);
  screen.printAt(kChordRow, kPanelLabelColumn, "Chord: " + chordName(chord));
  screen.printAt(kKindRow, kPanelLabelColumn, "Kind:  " + std::string(typeOf(chord).words));
  screen.printAt(kNotesRow, kPanelLabelColumn, "Notes: " + notesText(chord));
  screen.printAt(kShapeRow, kPanelLabelColumn, "Shape:");
  screen.locate(kShapeRow, kChordValueColumn - 1);
  screen.printNumber(static_cast<double>(state.voicing + 1));
  screen.print("of");
  screen.printNumber(static_cast<double>(voicings.size()));
  if (state.chords.size() > 1) {
    screen.printAt(kStepRow, kPanelLabelColumn, "Step:");
    screen.locate(kStepRow, kChordValueColumn - 1);
    screen.printNumber(static_cast<double>(state.shown + 1));
    screen.print("of");
    screen.printNumber(static_cast<double>(state.chords.size()));
    screen.printAt(kChordRowPlace.row, kChordRowPlace.column, chordRowText(state.chords, state.shown));
  }
  if (!state.title.empty()) screen.printAt(kTitleRow, kPanelLabelColumn, state.title);
  drawChordOnNeck(program, voicing);
  drawChordOnStaff(program, chordNotes(voicing, instrumentOf(program)));
}

}  // namespace

// The verdict's words, the part after "; " on the second line.
void printChordVerdict(Program& program, std::string_view text) {
  // Without "; " the search gives npos: the first part is then the whole text and the second is
  // set empty by hand, since npos + 2 wraps round to 1 and would repeat the text from its second
  // character.
  const std::size_t apart = text.find("; ");
  const std::string_view lines[] = {text.substr(0, apart),
                                    apart == std::string_view::npos ? "" : text.substr(apart + 2)};
  int row = kVerdictPlace.row;
  for (const std::string_view part : lines) {
    std::string line(part.substr(0, static_cast<std::size_t>(kVerdictWidth)));
    // Both lines are filled to the full width even when empty, so a short "Right" wipes out the
    // longer "Listening..." before it.
    line.resize(static_cast<std::size_t>(kVerdictWidth), ' ');
    program.screen.printAt(row++, kVerdictPlace.column, line);
  }
}

// Takes the first voicing, index 0, and draws nothing when the chord has none for this instrument
// and capo. `shown` must lie inside the chords.
void drawDrillScreen(Program& program, std::span<const Chord> chords, std::size_t shown,
                     std::string_view title) {
  const std::vector<Voicing> voicings =
      voicingsOf(chords[shown], instrumentOf(program), kCapoRange.clamp(program.settings.capo));
  if (voicings.empty()) return;
  drawChordScreen(program, ChordScreen{chords, title, shown, 0, Help::drilling}, voicings);
}

namespace {

void printMenuValue(Program& program, int row, std::string_view value) {
  std::string text(value.substr(0, static_cast<std::size_t>(kMenuValueWidth)));
  text.resize(static_cast<std::size_t>(kMenuValueWidth), ' ');
  program.screen.printAt(row, kMenuValueColumn, text);
}

constexpr int kRootRow = 13;
constexpr int kTypeRow = 14;

void drawChordMenu(Program& program, Chord chord) {
  Screen& screen = program.screen;
  drawMenuFrame(program);
  screen.printAt(11, 30, "   Chord Practice");
  screen.printAt(kRootRow, 30, menuLine("r", "Root"));
  screen.printAt(kTypeRow, 30, menuLine("t", "Type"));
  screen.printAt(15, 30, menuLine("c", "Show the chord"));
  screen.printAt(16, 30, menuLine("p", "Progressions"));
  screen.printAt(17, 30, menuLine("l", "Type a line"));
  screen.printAt(19, 30, menuLine("e", "Exit"));
  printMenuValue(program, kRootRow, pitch::kNames[static_cast<std::size_t>(chord.root)]);
  printMenuValue(program, kTypeRow, typeOf(chord).words);
}

// The table's progressions in the key of a root, a digit each.
void progressionMenu(Program& program, int key, const StrumCheck& check, const ChordDrill& drill) {
  for (;;) {
    Screen& screen = program.screen;
    drawMenuFrame(program);
    const std::string keyName(pitch::kNames[static_cast<std::size_t>(key)]);
    screen.printAt(11, 30, "   Progressions in " + keyName);
    int row = 13;
    for (std::size_t i = 0; i < kProgressions.size(); ++i)
      screen.printAt(row++, 30, menuLine(std::to_string(i + 1), kProgressions[i].name));
    screen.printAt(row + 1, 30, menuLine("e", "Exit"));
    for (;;) {
      waitKey(program);
      const std::string& pressed = program.lastKey;
      if (pressed == "e" || pressed == keys::escape) return;
      // The upper bound follows the table: with four progressions '1' + 4 is '5', so '1' to '4'
      // pass. A key is one character here, so digits reach nine progressions at most.
      const bool digit = pressed.size() == 1 && pressed[0] >= '1' &&
                         pressed[0] < static_cast<char>('1' + kProgressions.size());
      if (!digit) continue;
      const Progression& progression = kProgressions[static_cast<std::size_t>(pressed[0] - '1')];
      const std::array<Chord, 12> chords = chordsOf(progression, key);
      // The array and the title's string both last until practiseChords returns, which keeps its
      // views of them valid.
      practiseChords(program, std::span(chords).first(static_cast<std::size_t>(progression.count)),
                     std::string(progression.name) + " in " + keyName, check, drill);
      break;
    }
  }
}

// A line of chords typed; kept in `line` to be offered again.
void typedLine(Program& program, std::string& line, const StrumCheck& check, const ChordDrill& drill) {
  Screen& screen = program.screen;
  drawMenuFrame(program);
  screen.printAt(11, 30, "   Chord Practice");
  screen.printAt(13, 26, "Chords to play, apart by");
  screen.printAt(14, 26, "blanks, as G D Em C:");
  screen.locate(16, 26);
  program.editText = line;
  program.editBoxX = -1;
  editLine(program, kMenuValueWidth + 16);
  if (program.editText == keys::escape) return;
  // Kept before it is read, so a refused line can be corrected next time instead of typed again.
  // Escape has returned above, leaving the earlier line as it was.
  line = program.editText;
  const ChordLine read = readChordLine(line);
  if (read.read()) {
    practiseChords(program, read.chords, "Your line", check, drill);
    return;
  }
  drawMenuFrame(program);
  if (!read.refused.empty()) {
    screen.printAt(12, 26, "Not a chord:");
    screen.printAt(13, 26, read.refused.substr(0, 30));
  } else {
    screen.printAt(12, 26, read.chords.empty() ? "No chord to play" : "More than 12 chords");
  }
  screen.printAt(15, 26, "A root, as C, F# or Bb, then");
  screen.printAt(16, 26, "m 7 m7 maj7 sus2 sus4 dim");
  screen.printAt(17, 26, "aug 6 9 or 5, or nothing.");
  waitAnyKey(program);
}

}  // namespace

// Each turn of the outer loop shows and strums one voicing; the inner loop takes keys until one
// calls for a new picture. An empty row returns at once, which the remainders by chords.size()
// below rely on.
void practiseChords(Program& program, std::span<const Chord> chords, std::string_view title,
                    const StrumCheck& check, const ChordDrill& drill) {
  if (chords.empty()) return;
  // One chord alone has no change to drill, so it turns "d" off, as does a missing check or drill,
  // both in the help and among the keys.
  const bool drills = check != nullptr && drill != nullptr && chords.size() > 1;
  ChordScreen state{chords, title, 0, 0,
                    drills             ? Help::drills
                    : check != nullptr ? Help::listens
                                       : Help::plain};
  const int capo = kCapoRange.clamp(program.settings.capo);
  for (;;) {
    const Chord chord = chords[state.shown];
    const std::vector<Voicing> voicings = voicingsOf(chord, instrumentOf(program), capo);
    if (voicings.empty()) return;
    state.voicing = std::min(state.voicing, voicings.size() - 1);
    drawChordScreen(program, state, voicings);
    const Voicing& voicing = voicings[state.voicing];
    strumChord(program, voicing);
    bool next = false;
    while (!next) {
      waitKey(program);
      const std::string& key = program.lastKey;
      if (key == "e" || key == keys::escape) return;
      if (key == " " && chords.size() > 1) {
        state.shown = (state.shown + 1) % chords.size();
        state.voicing = 0;
        next = true;
      } else if (key == "b" && chords.size() > 1) {
        // The size is added before 1 is taken off because the index is unsigned: from chord 0 of
        // 3, (0 + 3 - 1) % 3 gives 2, the last.
        state.shown = (state.shown + chords.size() - 1) % chords.size();
        state.voicing = 0;
        next = true;
      } else if (key == "v") {
        state.voicing = (state.voicing + 1) % voicings.size();
        next = true;
      } else if (key == "s") {
        strumChord(program, voicing);
      } else if (key == "d" && drills) {
        drill(program, chords, title);
        next = true;  // the chord screen drawn afresh, from where it was
      } else if (key == "l" && check != nullptr) {
        printChordVerdict(program, "Listening...");
        // The target is the notes of the voicing on screen, so stepping to another shape changes
        // what the check is given.
        const std::optional<StrumVerdict> verdict =
            check(program, soundedNotes(voicing, instrumentOf(program)));
        // No verdict means the learner left while listening, and that leaves the chord screen too.
        if (!verdict) return;
        // The listening's level bar lay across a deep staff's frame: the screen comes back whole.
        drawChordScreen(program, state, voicings);
        printChordVerdict(program, verdict->told);
        if (verdict->right) {
          delaySeconds(program, kRightShownSeconds);
          // A chord alone comes round to itself, since 1 % 1 is 0, and is drawn and strummed again
          // in its first voicing. After a wrong strum nothing moves and the verdict stays up.
          state.shown = (state.shown + 1) % chords.size();
          state.voicing = 0;
          next = true;
        }
      }
    }
  }
}

void chordPractice(Program& program, const StrumCheck& check, const ChordDrill& drill) {
  // The chord and the typed line live as long as this menu: both are still there after a practice,
  // and start anew when the menu is next entered.
  Chord chord{};
  std::string line;
  for (;;) {
    drawChordMenu(program, chord);
    for (bool redraw = false; !redraw;) {
      waitKey(program);
      const std::string& key = program.lastKey;
      if (key == "e" || key == keys::escape) return;
      if (key == "r") {
        chord.root = (chord.root + 1) % pitch::kOctave;
        printMenuValue(program, kRootRow, pitch::kNames[static_cast<std::size_t>(chord.root)]);
      } else if (key == "t") {
        chord.type = (chord.type + 1) % kChordTypeCount;
        printMenuValue(program, kTypeRow, typeOf(chord).words);
      } else {
        // Any key left over comes here, known or not, and the menu is drawn again, since a
        // practice will have covered it.
        redraw = true;
        if (key == "c") {
          const Chord one[] = {chord};
          practiseChords(program, one, "", check);
        } else if (key == "p") {
          progressionMenu(program, chord.root, check, drill);
        } else if (key == "l") {
          typedLine(program, line, check, drill);
        }
      }
    }
  }
}

void chordPractice(Program& program) {
  // The null becomes an empty StrumCheck and the drill defaults to an empty one, so neither "l"
  // nor "d" is offered.
  chordPractice(program, nullptr);
}

}  // namespace fw
