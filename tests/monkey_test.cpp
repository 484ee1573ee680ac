// The monkey: a long run of random keys from a fixed seed, weighted towards the keys of whatever
// screen is showing, with short random waits, checking after every key what must always hold. It
// starts the program from the beginning, in folders with the standard files, with none and with
// damaged ones, so that start-up's messages and the title are on its way too. FRETWISE_MONKEY_KEYS
// sets the length (make fuzz runs a million).

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <random>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "headless_fixture.h"
#include "options/instrument_menu.h"
#include "options/options_menu.h"
#include "platform/keys.h"
#include "platform/screen_text.h"
#include "platform/version.h"
#include "practice/metronome_menu.h"
#include "practice/scales_menu.h"
#include "practice/song_menu.h"
#include "program_invariants.h"
#include "shell/menu_rows.h"
#include "shell/scale_styles.h"
#include "shell/screen_layout.h"
#include "top/main_menu.h"

namespace fw {
namespace {

struct WeightedKey {
  std::string key;
  int weight;
};

// A text shown at (row, column) on one screen and no other.
struct ScreenSign {
  int row;
  int column;
  std::string text;
};

// A menu's sign: the line of the row a key chooses, where the menu draws it.
ScreenSign lineOf(std::span<const MenuRow> rows, std::string_view key) {
  const MenuRow* row = chosenRow(rows, key);
  if (row == nullptr) throw std::invalid_argument("no menu row of the key " + std::string(key));
  return {row->where.row, row->where.column, menuLine(*row)};
}

// The style menu's sign on a page: its first style's line.
ScreenSign firstStyleOn(int page) {
  for (const ScaleStyle& style : kScaleStyles) {
    if (style.where.page == page)
      return {style.where.row, style.where.column, styleMenuLine(style.key, style.label)};
  }
  throw std::invalid_argument("no style on page " + std::to_string(page));
}

// How the monkey knows a screen, and the keys it leans towards there. A new screen is one entry.
// A menu is known by a line of its rows as the menu's own table makes it and places it, so a line
// moved or reworded there is followed here; the screens without a table of rows by a text of theirs.
struct ScreenKind {
  std::string_view name;
  ScreenSign sign;
  ScreenFacts facts;
  std::vector<WeightedKey> keys;
  std::string wayOut;  // towards the main menu, to end the run
  // Where the same text belongs to more than one screen: the practice menu the screen was reached
  // from, and the row the text cursor is on.
  std::string_view from = {};
  int cursorRow = 0;
};

// The facts of the kinds of screen.
constexpr ScreenFacts kMenu{.clockHeld = true, .noMetronome = true};
// Menus the metronome run opens too (its options and what they open).
constexpr ScreenFacts kOptionsMenu{.clockHeld = true};
constexpr ScreenFacts kPlayer{.neckShown = true, .noMetronome = true};
constexpr ScreenFacts kTuner{.neckShown = true, .clockHeld = true, .noMetronome = true, .tuner = true};
constexpr ScreenFacts kMetronomeRun{.metronomeRun = true};

// The About box's title line.
const std::string kAboutLine = std::string("  ") + kNamedVersion;

// The keys of a file-name dialog: mostly taking letters off the name offered, some letters of the
// names that are there, so that short relative names come out (never a "/": no name leaves the
// run's own folder, and the empty name and "." are the ones that cannot be written).
const std::vector<WeightedKey> kFileNameKeys = {{keys::backspace, 5},
                                                {keys::enter, 3},
                                                {keys::escape, 1},
                                                {"s", 1},
                                                {"u", 1},
                                                {"p", 1},
                                                {"n", 1},
                                                {"g", 1},
                                                {".", 1},
                                                {"a", 1}};
// A message's "hit any key".
const std::vector<WeightedKey> kAnyKey = {
    {keys::space, 2}, {keys::enter, 1}, {"e", 1}, {keys::escape, 1}, {"x", 1}};

const std::vector<ScreenKind>& screenKinds() {
  static const std::vector<ScreenKind> kinds = {
      {"main menu",
       lineOf(mainMenuRows(), "s"),
       kMenu,
       {{"s", 3}, {"p", 3}, {"t", 2}, {"m", 2}, {"o", 3}, {"a", 1}, {"q", 1}, {"x", 1}, {keys::escape, 1}},
       "q"},
      // Never "y" here before the end: the run is to end by a quit the monkey asks for.
      {"quit confirmation", {14, 33, "Are you sure?"}, kMenu, {{"n", 3}, {keys::escape, 1}, {"q", 1}}, "y"},
      {"about",
       {12, 25, kAboutLine},
       kMenu,
       {{keys::space, 1}, {keys::enter, 1}, {keys::function(1), 1}},
       " "},
      {"title", {4, 28, "hit any key to continue..."}, kMenu, kAnyKey, " "},
      {"scales menu",
       lineOf(scalesMenuRows(), "m"),
       kMenu,
       {{"p", 4}, {"s", 4}, {"m", 2}, {"e", 1}, {keys::escape, 1}, {"x", 1}},
       "e"},
      {"style menu",
       firstStyleOn(1),
       kMenu,
       {{"i", 1},
        {"d", 1},
        {"p", 1},
        {"l", 1},
        {"y", 1},
        {"x", 1},
        {"e", 1},
        {"j", 1},
        {"n", 1},
        {"b", 1},
        {"a", 1},
        {"r", 2},
        {"m", 2},
        {keys::escape, 1},
        {"z", 1}},
       keys::escape},
      {"style menu, second page",
       firstStyleOn(2),
       kMenu,
       {{"1", 1},
        {"2", 1},
        {"3", 1},
        {"4", 1},
        {"5", 1},
        {"6", 1},
        {"7", 1},
        {"m", 2},
        {"i", 1},
        {keys::escape, 1},
        {"z", 1}},
       keys::escape},
      {"scale player",
       {kKeyHelpPlace.row, kKeyHelpPlace.column, " o:  ->Options"},
       kPlayer,
       {{keys::space, 6}, {"e", 2}, {"r", 1}, {"o", 1}, {"x", 1}, {"E", 1}, {keys::up, 1}},
       "e",
       "scales menu"},
      {"song player, continuous",
       {kKeyHelpPlace.row + 3, kKeyHelpPlace.column, "<sp> ->Pause"},
       kPlayer,
       {{keys::space, 4}, {"e", 2}, {"r", 1}, {"o", 1}, {"x", 1}, {"E", 1}},
       "e",
       "song menu"},
      {"song player, step",
       {kKeyHelpPlace.row + 3, kKeyHelpPlace.column, "<sp> ->NextNote"},
       kPlayer,
       {{keys::space, 6}, {"e", 2}, {"r", 1}, {"o", 1}, {"x", 1}},
       "e",
       "song menu"},
      {"capo entry",
       lineOf(optionsMenuRows(), "+"),
       kOptionsMenu,
       {{"1", 1},
        {"3", 1},
        {"8", 1},
        {"9", 1},
        {"-", 1},
        {".", 1},
        {keys::backspace, 1},
        {keys::enter, 3},
        {keys::escape, 1}},
       keys::escape,
       {},
       16},
      {"own tuning entry",
       lineOf(instrumentMenuRows(), "t"),
       kOptionsMenu,
       {{"d", 2},
        {"a", 1},
        {"g", 1},
        {"E", 1},
        {"#", 1},
        {keys::space, 3},
        {keys::backspace, 1},
        {keys::enter, 2},
        {keys::escape, 1}},
       keys::escape,
       {},
       13},
      {"instrument menu",
       lineOf(instrumentMenuRows(), "t"),
       kOptionsMenu,
       {{"t", 3}, {"u", 1}, {"h", 2}, {"e", 2}, {keys::escape, 1}, {"x", 1}},
       "e"},
      {"tuning list",
       {20, 29, "s --> Seven-string"},
       kOptionsMenu,
       {{"1", 2}, {"4", 1}, {"6", 1}, {"0", 1}, {"s", 2}, {"u", 1}, {"x", 1}, {keys::escape, 1}},
       keys::escape},
      {"refused own tuning", {11, 26, "Not a tuning to string:"}, kOptionsMenu, kAnyKey, " "},
      {"options menu",
       lineOf(optionsMenuRows(), "+"),
       kOptionsMenu,
       {{"+", 3},
        {"-", 3},
        {"i", 1},
        {"v", 2},
        {"t", 2},
        {"o", 2},
        {"d", 2},
        {"k", 2},
        {"c", 2},
        {"w", 1},
        {"r", 2},
        {"e", 2},
        {keys::escape, 1},
        {"x", 1},
        {"V", 1}},
       "e"},
      {"tempo menu",
       {13, 30, " l --> Largo:       50"},
       kOptionsMenu,
       {{"l", 1},
        {"a", 1},
        {"n", 1},
        {"m", 1},
        {"r", 1},
        {"v", 1},
        {"p", 1},
        {keys::escape, 1},
        {"x", 1},
        {"L", 1}},
       keys::escape},
      {"octaves dialog",
       {15, 28, "Number of Octaves to play:"},
       kOptionsMenu,
       {{"1", 1}, {"2", 1}, {"3", 1}, {"4", 1}, {keys::escape, 1}, {"x", 1}},
       keys::escape},
      {"direction dialog",
       {15, 30, " L --> Low to High"},
       kOptionsMenu,
       {{"l", 1}, {"h", 1}, {"b", 1}, {"L", 1}, {keys::escape, 1}, {"x", 1}},
       keys::escape},
      // Reached from the options and from the metronome menu.
      {"keyshift dialog",
       {20, 25, "Enter keyshift:"},
       kOptionsMenu,
       {{keys::backspace, 3},
        {keys::enter, 3},
        {keys::escape, 1},
        {"1", 2},
        {"0", 1},
        {"5", 1},
        {".", 1},
        {"-", 1},
        {"e", 1},
        {"x", 1}},
       keys::escape},
      {"setup file name dialog",
       {14, 26, "Enter setup file name:"},
       kOptionsMenu,
       kFileNameKeys,
       keys::escape},
      {"song menu",
       lineOf(songMenuRows(), "m"),
       kMenu,
       {{"m", 3}, {"r", 2}, {"p", 3}, {"s", 3}, {"e", 1}, {keys::escape, 1}, {"x", 1}},
       "e"},
      {"song list",
       {11, 25, " 0 --> "},
       kMenu,
       {{"0", 2}, {"1", 1}, {"2", 1}, {"4", 1}, {"9", 1}, {keys::escape, 1}, {"x", 1}},
       keys::escape},
      {"song file name dialog", {14, 26, "Enter song file name:"}, kMenu, kFileNameKeys, keys::escape},
      {"tuner",
       {4, 40, "  s  -->   Stop"},
       kTuner,
       {{"1", 1},
        {"2", 1},
        {"3", 1},
        {"4", 1},
        {"5", 1},
        {"6", 1},
        {"s", 2},
        {"e", 2},
        {"x", 1},
        {"E", 1},
        {keys::escape, 1}},
       "e"},
      {"metronome menu",
       lineOf(metronomeMenuRows(), "n"),
       kMenu,
       {{"n", 2}, {"p", 3}, {"e", 2}, {keys::escape, 1}, {"x", 1}},
       "e"},
      {"metronome run",
       {17, 63, " o --> Options"},
       kMetronomeRun,
       {{"e", 3}, {"o", 2}, {keys::space, 1}, {"x", 1}, {keys::escape, 1}},
       "e"},
      // The file messages, each with its "hit any key"; from the options menu's reads and writes,
      // from the song menu's, and from start-up before the title.
      {"setup file not found", {12, 26, "Setup file not found:"}, kOptionsMenu, kAnyKey, " "},
      {"setup file corrupt", {12, 26, "Setup file is corrupt:"}, kOptionsMenu, kAnyKey, " "},
      {"setup file not written", {12, 26, "Error opening file for write:"}, kOptionsMenu, kAnyKey, " "},
      {"song file not found", {12, 26, "Song file not found:"}, kMenu, kAnyKey, " "},
      {"song file corrupt", {12, 26, "Song file data is corrupt"}, kMenu, kAnyKey, " "},
      {"no song file read", {12, 26, "No song file is read"}, kMenu, kAnyKey, " "},
      {"song not in the file", {12, 33, "is not in the song file"}, kMenu, kAnyKey, " "},
  };
  return kinds;
}

const std::vector<WeightedKey> kAnyScreenKeys = {
    {keys::escape, 2}, {keys::enter, 1}, {keys::space, 1}, {"e", 2}, {"q", 1}, {"n", 1}, {"x", 1}};

// A screen the monkey does not know is mostly one being drawn, such as the title's tunnel: it looks
// again this often, a little later each time, before it presses a key there.
constexpr int kLooksBeforeAKey = 16;
constexpr double kLookAgainSeconds = 0.5;
constexpr double kMomentSeconds = 1e-6;

// The folders a run starts in, and the share of the keys each run gets.
constexpr FixtureFile kCutSetupFile{"fretw.sup", "120\r\n2\r\n1\r\n\"High->Low\"\r\n"};
constexpr FixtureFile kSongFileGoingBack{
    "fretw.sng",
    "\"\",\"\",\"Three "
    "notes\",\"\",\"\",\"\",\"\",\"\",\"\",\"\"\r\n0,-8,2\r\n1,9,4\r\n2,11,4\r\n3,13,8\r\n4,-1,0\r\n"
    "0,-8,5\r\n1,9,4\r\n1,11,4\r\n"};
// The same two under names the file-name dialogs come to (a letter or two off the names they offer),
// where the monkey's own writes seldom replace them.
constexpr FixtureFile kDamagedFiles[] = {kCutSetupFile,
                                         kSongFileGoingBack,
                                         {"fretw.s", kCutSetupFile.contents},
                                         {"fretw.sn", kSongFileGoingBack.contents}};

struct StartingFolder {
  std::string_view name;
  std::span<const FixtureFile> files;
  int share;
  // A folder in it by a name the file-name dialogs come to (one letter off the name they offer),
  // which no file can be written to.
  std::string_view folderInIt = {};
};

constexpr StartingFolder kStartingFolders[] = {
    {"the standard files", kStandardFixtures, 2},
    {"no files", kNoFixtures, 1},
    {"damaged files", kDamagedFiles, 1, "fretw.su"},
};

// How much of the way to a finding it tells, in characters.
constexpr std::size_t kKeysTold = 600;

// A key as a script names it: "esc", "f1", "a".
std::string keyName(const std::string& key) {
  for (const char* name : {"esc", "enter", "space", "bs", "tab", "up", "down", "left", "right", "f1"})
    if (keys::fromName(name) == key) return name;
  return key;
}

struct Monkey {
  Monkey(const StartingFolder& folder, long length, unsigned seed)
      : keysToPress(length), run("12:00:00", folder.files), random(seed) {
    if (!folder.folderInIt.empty()) std::filesystem::create_directory(run.folder / folder.folderInIt);
    run.host.then([this] { step(); });
  }

  // Whether the screen shows the text from (row, column), cell by cell: most screens differ from
  // the text looked for in its first cell.
  bool shows(int row, int column, std::string_view text) const {
    for (std::size_t i = 0; i < text.size(); ++i)
      if (screenCellCode(run.program.screen, row, column + static_cast<int>(i)) !=
          static_cast<unsigned char>(text[i]))
        return false;
    return true;
  }

  const ScreenKind* screenShown() const {
    for (const ScreenKind& kind : screenKinds()) {
      if (!kind.from.empty() && kind.from != practiceMenu) continue;
      if (kind.cursorRow != 0 && kind.cursorRow != run.program.screen.cursorRow()) continue;
      if (shows(kind.sign.row, kind.sign.column, kind.sign.text)) return &kind;
    }
    return nullptr;
  }

  std::string pick(const std::vector<WeightedKey>& choices) {
    int total = 0;
    for (const WeightedKey& choice : choices) total += choice.weight;
    int draw = std::uniform_int_distribution<int>(0, total - 1)(random);
    for (const WeightedKey& choice : choices) {
      if (draw < choice.weight) return choice.key;
      draw -= choice.weight;
    }
    return choices.back().key;
  }

  // What must hold on this screen given the ones before it, beyond what holds on it alone.
  std::string brokenAcrossScreens(const ScreenKind* screen) {
    const Program& program = run.program;
    const std::string_view name = screen != nullptr ? screen->name : "";
    if (name == "tuner") {
      inTuner = true;
    } else if (screen != nullptr) {
      // The main menu takes the capo off for the tuner and puts it back afterwards.
      if (inTuner && program.settings.capo != capoBeforeTuner)
        return "capo " + std::to_string(program.settings.capo) + " after the tuner, " +
               std::to_string(capoBeforeTuner) + " before it";
      inTuner = false;
      if (name == "main menu") capoBeforeTuner = program.settings.capo;
    }
    if (name == "scales menu" || name == "song menu") practiceMenu = name;
    // The options menu shows the settings as they stand, also after the keys that change them in place.
    if (name == "options menu") {
      const Settings& s = program.settings;
      const auto at = [](std::string_view key) { return valuePlace(*chosenRow(optionsMenuRows(), key)); };
      // A number brings its own leading blank, a cell before the value's place.
      const auto showsNumber = [&](std::string_view key, const std::string& number) {
        return shows(at(key).row, at(key).column - 1, number);
      };
      if (!showsNumber("+", formatNumber(s.speed).append(5, ' ').substr(0, 5)) ||
          !showsNumber("c", formatNumber(s.capo)) || !shows(at("v").row, at("v").column, s.mute))
        return "the options menu shows other settings than there are";
    }
    // The song list marks the selected song, and no other.
    if (name == "song list") {
      for (int song = 0; song < SongTable::kSongs; ++song) {
        const bool marked = shows(11 + song, 22, "*");
        if (marked != (song == program.settings.songNumber))
          return "the song list marks song " + std::to_string(song) + " with song " +
                 std::to_string(program.settings.songNumber) + " selected";
      }
    }
    return "";
  }

  // The next step without a key, the given time after now (the script may be behind the program).
  void lookAgainIn(double seconds) {
    const double at = std::max(scriptSeconds, run.host.now()) + seconds;
    run.host.advance(at - scriptSeconds);
    scriptSeconds = at;
    run.host.then([this] { step(); });
  }

  void step() {
    const double now = run.host.now();
    if (now < lastSeconds) finding = "program time went back from " + std::to_string(lastSeconds);
    lastSeconds = now;
    const ScreenKind* screen = screenShown();
    if (screen == nullptr && looksAtUnknown < kLooksBeforeAKey) {
      ++looksAtUnknown;
      ++looks;
      lookAgainIn(kLookAgainSeconds);
      return;
    }
    looksAtUnknown = 0;
    const ScreenFacts facts = screen != nullptr ? screen->facts : ScreenFacts{};
    if (finding.empty()) finding = brokenInvariant(run.program, {.neckShown = facts.neckShown});
    // What the screen alone tells may come from one the program has just left before drawing the
    // next (the options menu, left from a player: the clock runs again and the time is shown at once,
    // then the player's screen is drawn); so that is looked at once more, at the program's next step.
    if (finding.empty() && !brokenInvariant(run.program, facts).empty() && !lookingAgain) {
      lookingAgain = true;
      // A moment later, so that the look waits for the program's next step instead of running
      // again at this one.
      lookAgainIn(kMomentSeconds);
      return;
    }
    lookingAgain = false;
    ++visits[screen ? std::string(screen->name) : "a screen the monkey does not know"];
    if (finding.empty()) finding = brokenInvariant(run.program, facts);
    if (finding.empty()) finding = brokenAcrossScreens(screen);
    if (!finding.empty()) {
      finding += " after key " + std::to_string(keysPressed) + " on the " +
                 (screen ? std::string(screen->name) : std::string("screen the monkey does not know")) +
                 "; the keys before:" + lastKeys;
      return;  // no further steps: the script ends here
    }

    std::string key;
    if (keysPressed < keysToPress) {
      key = pick(screen ? screen->keys : kAnyScreenKeys);
    } else if (++keysHome > 100) {
      finding = "no way back to the main menu";
      return;
    } else {
      key = screen ? screen->wayOut : keys::escape;
    }
    ++keysPressed;
    // What the finding will tell of the way to it: the last keys, each with the screen it was pressed on.
    lastKeys += " [" + std::string(screen ? screen->name : "?") + "] " + keyName(key);
    if (lastKeys.size() > kKeysTold) lastKeys.erase(0, lastKeys.find(" [", lastKeys.size() - kKeysTold));
    // Half the keys follow at once, the others after up to a second and a half.
    const double wait = std::bernoulli_distribution(0.5)(random)
                            ? 0.0
                            : std::uniform_real_distribution<double>(0.0, 1.5)(random);
    const double at = std::max(scriptSeconds, now) + wait;
    run.host.advance(at - scriptSeconds);
    scriptSeconds = at;
    run.host.pressKeys({key});
    run.host.then([this] { step(); });
  }

  long keysToPress;
  HeadlessRun run;
  std::mt19937 random;
  long keysPressed = 0;
  int keysHome = 0;
  int looksAtUnknown = 0;
  bool lookingAgain = false;
  long looks = 0;
  double scriptSeconds = 0;
  double lastSeconds = 0;
  std::string_view practiceMenu;
  bool inTuner = false;
  int capoBeforeTuner = 0;
  std::string finding;
  std::string lastKeys;
  std::map<std::string, long> visits;
};

long monkeyKeys() {
  const char* length = std::getenv("FRETWISE_MONKEY_KEYS");
  return length != nullptr ? std::atol(length) : 20000;
}

TEST(Monkey, RandomKeysOnEveryScreenKeepTheProgramSound) {
  int shares = 0;
  for (const StartingFolder& folder : kStartingFolders) shares += folder.share;
  std::map<std::string, long> visits;
  unsigned seed = 20240611;
  for (const StartingFolder& folder : kStartingFolders) {
    SCOPED_TRACE(folder.name);
    Monkey monkey(folder, monkeyKeys() * folder.share / shares, seed++);
    const ProgramEnd end = monkey.run.run();
    EXPECT_EQ(monkey.finding, "");
    EXPECT_EQ(end.reason, ProgramEnd::Reason::quit) << end.message;
    EXPECT_GE(monkey.keysPressed, monkey.keysToPress);
    EXPECT_GT(monkey.run.host.now(), 0);
    std::cout << "monkey in a folder with " << folder.name << ": " << monkey.keysPressed << " keys, "
              << monkey.run.host.now() << " s of program time, " << monkey.run.host.sounds().size()
              << " sounds, " << monkey.looks << " looks at screens being drawn\n";
    for (const auto& [name, count] : monkey.visits) visits[name] += count;
  }
  for (const ScreenKind& kind : screenKinds())
    EXPECT_GT(visits[std::string(kind.name)], 0) << "never saw the " << kind.name;
  for (const auto& [name, count] : visits) std::cout << "  " << name << ": " << count << "\n";
}

}  // namespace
}  // namespace fw
