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
  EXPECT_EQ(file.Open(dir.Write("X.HLP", bytes)).Number(), 0);
  std::vector<std::string> lines;
  std::string failure;
  EXPECT_TRUE(ListHelpFile(&file, &lines, &failure)) << failure;
  return lines;
}

// A text with control bytes, the end byte included.
template <std::size_t N>
std::string Codes(const char (&text)[N]) {
  return std::string(text, N - 1);
}

std::string ListFailure(const std::string& bytes) {
  testing_support::TempDir dir;
  screen::HelpFile file;
  EXPECT_EQ(file.Open(dir.Write("X.HLP", bytes)).Number(), 0);
  std::vector<std::string> lines;
  std::string failure;
  EXPECT_FALSE(ListHelpFile(&file, &lines, &failure));
  return failure;
}

TEST(HelpListing, ListingCompilesToTheSameFile) {
  std::vector<std::string> tricky = {
      ".topic 3 Tricky", ".nosearch",      "..dot and ;;semicolon lines",           ";;",
      "{{braces{} {}",   "{a:open across", "lines} {b:x{c:y}z} {2:ref {a:inside}}", ".topic 2",
      "no name",         ".index 3 2 3"};
  // Markup that shows nothing still gives codes: an emphasis opened and closed on a last line
  // keeps that line, and one closed and opened again stays two.
  std::vector<std::string> emptyMarkup = {".topic 1 Beta", "h", "{c:}"};
  std::vector<std::string> splitEmphasis = {".topic 1", "a{c:}b {a:x}{a:y} {b:}", "{2:}",
                                            ".topic 2 T"};
  for (const auto& source :
       {ReadLines(VD_SOURCE_DIR "/setup/help/VDSETUP.txt"), tricky, emptyMarkup, splitEmphasis}) {
    std::string bytes = help_testing::CompileHelp(source);
    EXPECT_EQ(help_testing::CompileHelp(List(bytes)), bytes) << source[0];
  }
}

// Texts no source of ours gives (codes that do not nest, lines no line end closes, a
// form-feed line end) list as markup that shows the same.
TEST(HelpListing, ForeignCodesShowTheSame) {
  struct Case {
    const char* what;
    std::string decoded;
  };
  const Case cases[] = {
      {"codes that do not nest", Codes("\x01"
                                       "a\x04\x02\x00\x05"
                                       "b\x01"
                                       "c\x05"
                                       "d\r"
                                       "\x01\x02\x03\x01\x02"
                                       "e\x01"
                                       "f\r"
                                       "\x03"
                                       "g")},
      {"an empty last line", Codes("h\r\r\0")},
      {"blanks on the last line", Codes("h\r   \r\0")},
      {"codes after the last line end", Codes("x\r\x01\0")},
      {"an emphasis left open", Codes("\x01x\r\0")},
      {"a reference left open", Codes("\x04\x02\x00\x05x\r\0")},
      {"a form feed", Codes("a\x0c"
                            "b\x0c\0")},
  };
  for (const Case& c : cases) {
    std::vector<std::string> lines = {".topic 1 T"};
    std::vector<std::string> text;
    std::string failure;
    ASSERT_TRUE(ListTopicText(c.decoded, &text, &failure)) << c.what << ": " << failure;
    lines.insert(lines.end(), text.begin(), text.end());
    lines.push_back(".topic 2 Two");
    std::string bytes = help_testing::CompileHelp(lines);
    testing_support::TempDir dir;
    screen::HelpFile file;
    ASSERT_EQ(file.Open(dir.Write("X.HLP", bytes)).Number(), 0);
    std::string again;
    ASSERT_EQ(file.ReadTopicText(1, &again), screen::HelpStatus::kOk);
    EXPECT_TRUE(screen::LayOutHelpText(again) == screen::LayOutHelpText(c.decoded)) << c.what;
  }
}

// The window takes a cross-reference's number for the next reference only; one without a number
// of its own refers to topic 0, which the listing must not turn into the previous one's.
TEST(HelpListing, EachNumberServesOneReference) {
  std::vector<std::string> text;
  std::string failure;
  ASSERT_TRUE(ListTopicText(Codes("\x04\x02\x00\x05"
                                  "a\x05\x05"
                                  "b\x05\0"),
                            &text, &failure));
  EXPECT_EQ(text, std::vector<std::string>{"{2:a}{0:b}"});
}

// A tab, line feed or Ctrl-Z in a text, and a line end in a name, would come back from the
// listing as something else: the listing refuses the file and names the topic.
TEST(HelpListing, RefusesCharactersASourceLineCannotCarry) {
  std::string bytes = help_testing::CompileHelp({".topic 1 One", "a", ".topic 2 Two", "b"});
  const help_testing::Layout layout = help_testing::LayoutOf(bytes);
  const std::size_t nameOfTwo =
      layout.nameTable + help_testing::WordAt(bytes, layout.nameOffsets + 2);
  std::string brokenName = bytes;
  brokenName[nameOfTwo + 2] = static_cast<char>(~'\r');
  EXPECT_EQ(ListFailure(brokenName),
            "the name of topic 2 holds the character 0D, which a line of "
            "source cannot carry");

  for (char c : {'\t', '\n', '\x1a'}) {
    std::vector<std::string> text;
    std::string failure;
    EXPECT_FALSE(ListTopicText(std::string("a") + c + "b", &text, &failure)) << int(c);
  }
  // The bytes of a cross-reference's number are no characters.
  std::vector<std::string> text;
  std::string failure;
  EXPECT_TRUE(ListTopicText(Codes("\x04\x0a\x00\x05"
                                  "x\x05"),
                            &text, &failure));
}

}  // namespace
}  // namespace help_compiler
