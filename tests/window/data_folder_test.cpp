// Filling a folder of the program's with the bundled files, and finding the user's data folder.

#include "data_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "fixture_files.h"

namespace fw {
namespace {

namespace fs = std::filesystem;
using Files = std::vector<FixtureFile>;

constexpr std::string_view kBundledSong = "\"A bundled song\"\r\n";
constexpr std::string_view kBundledSetup = kQuietSetupFile.contents;

// Reads in binary so the bytes come as stored. The size is checked on its own because equality
// alone would still hold if the bundled file and kQuietSetupFile were changed together.
TEST(BundledFiles, TheSetupFileHoldsTheNineDefaultsByteForByte) {
  std::ifstream in(fs::path(FRETWISE_SOURCE_DATA_DIR) / "fretw.sup", std::ios::binary);
  const std::string contents{std::istreambuf_iterator<char>(in), {}};
  EXPECT_EQ(contents, kQuietSetupFile.contents);
  EXPECT_EQ(contents.size(), 46u);
}

// Each row builds a folder and its sources on disk, runs seedFolder once and compares both its
// report and the files left behind. A name already present keeps its contents, even when empty.
// For a missing one the earliest source that has it wins, so in the last row fretw.sup comes from
// the first source and fretw.sng from the second.
TEST(SeedFolder, CopiesWhatIsMissingAndNeverTouchesWhatIsThere) {
  struct Case {
    const char* what;
    Files inFolder;  // before seeding
    std::vector<Files> sources;
    std::vector<std::string> copied;
    // Listed in the order FixtureFolder::names() returns, since the two name lists are compared
    // element by element.
    Files after;  // the folder's files afterwards
  } cases[] = {
      {"a new folder gets both",
       {},
       {{{"fretw.sng", kBundledSong}, {"fretw.sup", kBundledSetup}}},
       {"fretw.sng", "fretw.sup"},
       {{"fretw.sng", kBundledSong}, {"fretw.sup", kBundledSetup}}},
      {"the user's setup file stays as the user left it",
       {{"fretw.sup", "240\r\n"}},
       {{{"fretw.sng", kBundledSong}, {"fretw.sup", kBundledSetup}}},
       {"fretw.sng"},
       {{"fretw.sng", kBundledSong}, {"fretw.sup", "240\r\n"}}},
      {"an empty file of the user's is still the user's",
       {{"fretw.sng", ""}, {"fretw.sup", ""}},
       {{{"fretw.sng", kBundledSong}, {"fretw.sup", kBundledSetup}}},
       {},
       {{"fretw.sng", ""}, {"fretw.sup", ""}}},
      {"a file no source has is skipped",
       {},
       {{{"fretw.sup", kBundledSetup}}},
       {"fretw.sup"},
       {{"fretw.sup", kBundledSetup}}},
      {"the first source that has a file gives it",
       {},
       {{{"fretw.sup", kBundledSetup}}, {{"fretw.sng", kBundledSong}, {"fretw.sup", "other"}}},
       {"fretw.sng", "fretw.sup"},
       {{"fretw.sng", kBundledSong}, {"fretw.sup", kBundledSetup}}},
  };
  for (const Case& c : cases) {
    const FixtureFolder folder(c.inFolder);
    // Holds the source folders until the row's checks are done; the unique_ptr keeps each one at a
    // fixed address while the vector grows.
    std::vector<std::unique_ptr<FixtureFolder>> sourceFolders;
    std::vector<fs::path> sources;
    for (const auto& files : c.sources) {
      sourceFolders.push_back(std::make_unique<FixtureFolder>(files));
      sources.push_back(sourceFolders.back()->path());
    }
    const SeedOutcome outcome = seedFolder(folder.path(), sources);
    // Empty in all rows, also where no source has fretw.sng: a file missing from the sources is
    // left out without being reported as a problem.
    EXPECT_EQ(outcome.problem, "") << c.what;
    EXPECT_EQ(outcome.copied, c.copied) << c.what;
    std::vector<std::string> names;
    for (const FixtureFile& file : c.after) {
      names.emplace_back(file.name);
      EXPECT_EQ(folder.read(file.name), file.contents) << c.what << ": " << file.name;
    }
    EXPECT_EQ(folder.names(), names) << c.what << ": nothing else, no temporary left";
  }
}

// The home folder starts empty, so .local, share and fretwise must all be created before the copy
// can land.
TEST(SeedFolder, MakesTheFolderAndItsParents) {
  const FixtureFolder home(Files{});
  const FixtureFolder source(Files{{"fretw.sup", kBundledSetup}});
  const fs::path folder = home.path() / ".local" / "share" / "fretwise";
  const std::vector<fs::path> sources{source.path()};
  EXPECT_EQ(seedFolder(folder, sources).copied, std::vector<std::string>{"fretw.sup"});
  EXPECT_TRUE(fs::is_regular_file(folder / "fretw.sup"));
}

// fs::exists follows links and reports false for this one, so a check made with it would take the
// name as free. The empty copied list and the surviving link show that the link itself counts as
// the user's file.
TEST(SeedFolder, LeavesALinkOfTheUsersAloneEvenWhenItLeadsNowhere) {
  const FixtureFolder folder(Files{});
  const FixtureFolder source(Files{{"fretw.sup", kBundledSetup}});
  fs::create_symlink("/nonexistent/fretw.sup", folder / "fretw.sup");
  const std::vector<fs::path> sources{source.path()};
  EXPECT_TRUE(seedFolder(folder.path(), sources).copied.empty());
  EXPECT_TRUE(fs::is_symlink(folder / "fretw.sup"));
}

// A plain file holds the name the folder needs, so the directory cannot be created. The problem
// text must name it, and the file must keep its contents.
TEST(SeedFolder, SaysWhyWhenTheFolderCannotBeMade) {
  const FixtureFolder home(Files{{"fretwise", "a file where the folder should be"}});
  const FixtureFolder source(Files{{"fretw.sup", kBundledSetup}});
  const std::vector<fs::path> sources{source.path()};
  const SeedOutcome outcome = seedFolder(home / "fretwise", sources);
  EXPECT_TRUE(outcome.copied.empty());
  EXPECT_NE(outcome.problem.find("fretwise"), std::string::npos) << outcome.problem;
  EXPECT_EQ(home.read("fretwise"), "a file where the folder should be");
}

TEST(UserDataFolder, FollowsXdgDataHomeAndFallsBackToTheHomeFolder) {
  struct Case {
    const char* xdgDataHome;
    const char* home;
    const char* folder;
  } cases[] = {
      {"/data", "/home/ann", "/data/fretwise"},
      {nullptr, "/home/ann", "/home/ann/.local/share/fretwise"},
      {"", "/home/ann", "/home/ann/.local/share/fretwise"},      // set but empty: unset
      {"data", "/home/ann", "/home/ann/.local/share/fretwise"},  // relative: ignored
      {nullptr, nullptr, ""},
      {nullptr, "", ""},
  };
  for (const Case& c : cases) {
    // Streaming a null const char* is undefined, so unset values are replaced by a word for the
    // message.
    EXPECT_EQ(userDataFolder(c.xdgDataHome, c.home).string(), c.folder)
        << (c.xdgDataHome ? c.xdgDataHome : "(unset)") << " " << (c.home ? c.home : "(unset)");
  }
}

}  // namespace
}  // namespace fw
