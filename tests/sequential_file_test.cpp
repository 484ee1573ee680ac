#include "platform/sequential_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fw {
namespace {

class SequentialFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    directory_ =
        std::filesystem::temp_directory_path() /
        ("fretwise-file-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(directory_);
    std::filesystem::create_directories(directory_);
  }
  void TearDown() override { std::filesystem::remove_all(directory_); }
  std::string path(const std::string& name) const { return (directory_ / name).string(); }
  std::vector<std::string> names() const {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(directory_))
      found.push_back(entry.path().filename().string());
    std::sort(found.begin(), found.end());
    return found;
  }
  static std::string contents(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  std::filesystem::path directory_;
};

TEST_F(SequentialFileTest, WritesAndReadsBackByteForByte) {
  int flag = 0;
  {
    SequentialFile file(flag);
    file.openForWriting(path("a.sup"));
    file.write("150\r\n\"N\"\r\n");
    file.close();
  }
  EXPECT_EQ(flag, 0);
  EXPECT_EQ(contents(path("a.sup")), "150\r\n\"N\"\r\n");
  EXPECT_EQ(names(), std::vector<std::string>{"a.sup"}) << "no temporary file is left behind";

  SequentialFile file(flag);
  file.openForReading(path("a.sup"));
  std::string read;
  while (!file.atEnd()) read += static_cast<char>(file.get());
  EXPECT_EQ(file.get(), -1);
  file.close();
  EXPECT_EQ(read, "150\r\n\"N\"\r\n");
  EXPECT_EQ(flag, 0);
}

TEST_F(SequentialFileTest, AFailingStepHasNoEffectAndSetsTheFlag) {
  struct Case {
    const char* name;
    void (*steps)(SequentialFile&, const std::string& directory);
  } cases[] = {
      {"missing file", [](SequentialFile& f, const std::string& d) { f.openForReading(d + "/none.sup"); }},
      {"empty name", [](SequentialFile& f, const std::string&) { f.openForReading(""); }},
      {"directory", [](SequentialFile& f, const std::string& d) { f.openForReading(d); }},
      {"write into a missing folder",
       [](SequentialFile& f, const std::string& d) { f.openForWriting(d + "/no/such/dir/x.sup"); }},
      {"write when nothing is open", [](SequentialFile& f, const std::string&) { f.write("x"); }},
      {"close when nothing is open", [](SequentialFile& f, const std::string&) { f.close(); }},
  };
  for (const Case& c : cases) {
    int flag = 0;
    SequentialFile file(flag);
    c.steps(file, directory_.string());
    EXPECT_EQ(flag, 1) << c.name;
    EXPECT_FALSE(file.isOpen()) << c.name;
    EXPECT_EQ(file.get(), -1) << c.name;
  }
}

TEST_F(SequentialFileTest, AnAbandonedWriteKeepsTheOldFile) {
  std::ofstream(path("keep.sup")) << "old";
  int flag = 0;
  {
    SequentialFile file(flag);
    file.openForWriting(path("keep.sup"));
    file.write("new but never closed");
  }
  EXPECT_EQ(contents(path("keep.sup")), "old");
  EXPECT_EQ(names(), std::vector<std::string>{"keep.sup"}) << "no temporary file is left behind";
}

TEST_F(SequentialFileTest, WritingNeverFollowsALinkPlantedBesideTheTarget) {
  // A link where a temporary file of a predictable name would go, pointing at a file of someone
  // else's: the write must neither follow it nor remove it.
  std::ofstream(path("victim")) << "precious";
  std::filesystem::create_symlink(path("victim"), path("a.sup.tmp"));
  int flag = 0;
  SequentialFile file(flag);
  file.openForWriting(path("a.sup"));
  file.write("150\r\n");
  file.close();
  EXPECT_EQ(flag, 0);
  EXPECT_EQ(contents(path("a.sup")), "150\r\n");
  EXPECT_EQ(contents(path("victim")), "precious");
  EXPECT_TRUE(std::filesystem::is_symlink(path("a.sup.tmp")));
}

TEST_F(SequentialFileTest, ARelativeNameIsTakenFromTheFolderGiven) {
  std::ofstream(path("in-folder.sup")) << "x";
  int flag = 0;
  SequentialFile reader(flag, directory_);
  reader.openForReading("in-folder.sup");
  EXPECT_EQ(reader.get(), 'x');
  reader.close();
  SequentialFile writer(flag, directory_);
  writer.openForWriting("written.sup");
  writer.write("y");
  writer.close();
  EXPECT_EQ(flag, 0);
  EXPECT_EQ(contents(path("written.sup")), "y");
  // An absolute name stays as it is.
  SequentialFile absolute(flag, "/nonexistent-folder");
  absolute.openForReading(path("in-folder.sup"));
  EXPECT_EQ(absolute.get(), 'x');
  absolute.close();
  EXPECT_EQ(flag, 0);
}

TEST_F(SequentialFileTest, AReadThatFailsIsAFailingStepNotAnEndOfFile) {
  // Reading the process's own memory at offset 0 fails with an I/O error.
  int flag = 0;
  SequentialFile file(flag);
  file.openForReading("/proc/self/mem");
  ASSERT_EQ(flag, 0) << "the file opens";
  EXPECT_EQ(file.get(), -1);
  EXPECT_EQ(flag, 1);
}

TEST_F(SequentialFileTest, AReplacedFileKeepsItsPermissions) {
  std::ofstream(path("mine.sup")) << "old";
  std::filesystem::permissions(path("mine.sup"),
                               std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  int flag = 0;
  SequentialFile file(flag);
  file.openForWriting(path("mine.sup"));
  file.write("new");
  file.close();
  EXPECT_EQ(contents(path("mine.sup")), "new");
  EXPECT_EQ(std::filesystem::status(path("mine.sup")).permissions(),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

}  // namespace
}  // namespace fw
