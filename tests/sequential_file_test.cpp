#include "platform/sequential_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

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
  EXPECT_FALSE(std::filesystem::exists(path("a.sup.tmp")));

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
  EXPECT_FALSE(std::filesystem::exists(path("keep.sup.tmp")));
}

}  // namespace
}  // namespace fw
