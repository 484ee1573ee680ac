/*
 * Checks the name that tempoName writes at the cursor: seven exact speeds have one, the other
 * speeds tried give two dashes, and either is padded with blanks.
 */
#include "options/tempo_names.h"

#include <gtest/gtest.h>

#include "headless_fixture.h"

namespace fw {
namespace {

// Reads nine cells although the longest name has eight letters, so the last cell shows that
// nothing but a blank follows the name.
std::string printedName(HeadlessRun& run, int speed) {
  run.program.settings.speed = speed;
  run.program.screen.locate(5, 51);
  tempoName(run.program);
  EXPECT_EQ(run.program.screen.cursorRow(), 6) << "the line is ended";
  EXPECT_EQ(run.program.screen.cursorColumn(), 1) << "the line is ended";
  return run.text(5, 51, 9);
}

TEST(TempoName, NamesOnlyTheSevenExactSpeeds) {
  struct Case {
    int speed;
    const char* name;
  } cases[] = {{50, "Largo   "},  {70, "Adagio  "},  {90, "Andante "},  {110, "Moderato"},
               {130, "Allegro "}, {150, "Vivace  "}, {170, "Presto  "}, {149, "--      "},
               {151, "--      "}, {40, "--      "},  {240, "--      "}};
  for (const Case& c : cases) {
    HeadlessRun run;
    EXPECT_EQ(printedName(run, c.speed), std::string(c.name) + " ") << c.speed;
  }
}

TEST(TempoName, ANewNameCoversTheOldOne) {
  HeadlessRun run;
  printedName(run, 110);
  EXPECT_EQ(printedName(run, 50), "Largo    ");
  printedName(run, 130);
  EXPECT_EQ(printedName(run, 151), "--       ");
}

}  // namespace
}  // namespace fw
