#include "tools/vdhelpc/help_listing.h"

#include <gtest/gtest.h>

#include "screen/help_text.h"
#include "tests/help/help_fixture.h"
#include "tests/support/file_reading.h"
#include "tests/support/temp_dir.h"

namespace help_compiler {
namespace {

std::vector<std::string> ReadLines(const std::string& path) {
  return testing_support::LinesOf(testing_support::ReadWholeFile(path));
}

std::vector<std::string> List(const std::string& bytes) {
  testing_support::TempDir dir;
  screen::HelpFile file;
  EXPECT_EQ(file.Open(dir.Write("X.HLP", bytes)), 0);
  std::vector<std::string> lines;
  std::string failure;
  EXPECT_TRUE(ListHelpFile(&file, &lines, &failure)) << failure;
  return lines;
}

TEST(HelpListing, ListingCompilesToTheSameFile) {
  std::vector<std::string> tricky = {
      ".topic 3 Tricky", ".nosearch", "..dot and ;;semicolon lines", ";;", "{{braces{} {}",
      "{a:open across", "lines} {b:x{c:y}z} {2:ref {a:inside}}", ".topic 2", "no name",
      ".index 3 2 3"};
  for (const auto& source :
       {ReadLines(VD_SOURCE_DIR "/setup/help/VDSETUP.txt"), tricky}) {
    std::string bytes = help_testing::CompileHelp(source);
    EXPECT_EQ(help_testing::CompileHelp(List(bytes)), bytes);
  }
}

// Codes our compiler never writes still list as markup that shows the same.
TEST(HelpListing, ForeignCodesShowTheSame) {
  static const char kCodes[] = "\x01" "a\x04\x02\x00\x05" "b\x01" "c\x05" "d\r"
                               "\x01\x02\x03\x01\x02" "e\x01" "f\r" "\x03" "g";
  std::string decoded(kCodes, sizeof kCodes - 1);
  std::vector<std::string> lines = {".topic 1 T"};
  for (auto& line : ListTopicText(decoded)) lines.push_back(line);
  lines.push_back(".topic 2 Two");
  std::string bytes = help_testing::CompileHelp(lines);
  testing_support::TempDir dir;
  screen::HelpFile file;
  ASSERT_EQ(file.Open(dir.Write("X.HLP", bytes)), 0);
  std::string again;
  ASSERT_EQ(file.ReadTopicText(1, &again), screen::HelpStatus::kOk);
  screen::HelpText want = screen::LayOutHelpText(decoded);
  screen::HelpText got = screen::LayOutHelpText(again);
  ASSERT_EQ(got.LineCount(), want.LineCount());
  for (int line = 0; line < want.LineCount(); ++line) {
    ASSERT_EQ(got.lines[line].size(), want.lines[line].size()) << line;
    for (std::size_t i = 0; i < want.lines[line].size(); ++i) {
      EXPECT_EQ(got.lines[line][i].character, want.lines[line][i].character);
      EXPECT_EQ(got.lines[line][i].style, want.lines[line][i].style) << line << "," << i;
    }
  }
}

}  // namespace
}  // namespace help_compiler
