// Lines of DOWNLOAD.DAT, the names that may be looked up in the area directory, the command line.
#include <gtest/gtest.h>

#include "post/arguments.h"
#include "post/download_list.h"
#include "post/set_aside.h"

namespace post {
namespace {

// Counting columns from 1, the file name is cut from 1 to 12 and the user name from 22 to 76.
// Trailing blanks and tabs are dropped from both, so in the second case the tab in column 11
// vanishes and the control character in column 14 is never seen. The last case puts 55 letters in
// columns 22 to 76; the V that follows, in column 77, must not join the name.
TEST(DownloadLine, TakesTheNameAndTheUserFromTheirColumns) {
  const struct {
    std::string line;
    const char* fileName;
    const char* userName;
  } cases[] = {
      {"README.TXT           JOHN SMITH", "README.TXT", "JOHN SMITH"},
      {"README.TXT\t  \x01       JOHN SMITH  \t", "README.TXT", "JOHN SMITH"},
      // Columns 13 to 21 are not read, even when they hold text.
      {"ABCDEFGHIJKLxxxxxxxxxJOHN", "ABCDEFGHIJKL", "JOHN"},
      // Leading blanks of the user name are kept.
      {"A.ZIP                  JOHN", "A.ZIP", "  JOHN"},
      {"SHORT", "SHORT", ""},
      {"", "", ""},
      // Only the first 80 characters count: the user name is columns 22 to 76.
      {"F" + std::string(20, ' ') + std::string(55, 'U') + "VWXYZ-MORE", "F",
       "UUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUU"},
  };
  for (const auto& c : cases) {
    const DownloadEntry entry = ParseDownloadLine(c.line);
    EXPECT_EQ(entry.fileName, c.fileName) << c.line;
    EXPECT_EQ(entry.userName, c.userName) << c.line;
  }
}

TEST(DownloadLine, BlankOnlyWhenNeitherNameIsGiven) {
  EXPECT_TRUE(ParseDownloadLine("").IsBlank());
  // Twelve blanks, then text in the unread columns 13 to 21: such a line still counts as blank.
  EXPECT_TRUE(ParseDownloadLine("     \t      xxxxxxxxx   ").IsBlank());
  // A user name alone makes the line an entry, even with no file name.
  EXPECT_FALSE(ParseDownloadLine("                     JOHN SMITH").IsBlank());
  EXPECT_FALSE(ParseDownloadLine("A.ZIP").IsBlank());
}

TEST(DownloadLine, NamesThatCouldLeaveTheAreaDirectoryAreNotPlain) {
  // Dots are refused only when they are the whole name, as "." or "..", and wildcards pass this
  // check.
  for (const char* name : {"README.TXT", "A", "...", "X..Y", "NAME.", "*.*"}) {
    EXPECT_TRUE(IsPlainFileName(name)) << name;
  }
  for (const char* name :
       {"", ".", "..", "..\\SECRET", "../SECRET", "SUB/FILE", "C:FILE", "\\ROOT.TXT", "A\tB"}) {
    EXPECT_FALSE(IsPlainFileName(name)) << name;
  }
  // The explicit length keeps the NUL inside the string; built from the bare literal it would end
  // at "A", which is a plain name.
  EXPECT_FALSE(IsPlainFileName(std::string("A\0B", 3)));
}

TEST(Arguments, FewerThanThreeAreRefusedAndMoreAreIgnored) {
  EXPECT_FALSE(ParseArguments({"1", "C:\\AREA"}).has_value());
  const auto arguments = ParseArguments({"7", "C:\\AREA", "y", "extra"});
  ASSERT_TRUE(arguments.has_value());
  EXPECT_EQ(arguments->areaDirectory, "C:\\AREA");
  EXPECT_TRUE(arguments->PasswordsWanted());
  EXPECT_EQ(arguments->AreaNumber(), 7);
}

// Numbers wrap to 16 bits: 70000 - 65536 = 4464, and -1 becomes 65535. A "$" starts a hexadecimal
// number, and blanks may surround the digits but not split them.
TEST(Arguments, AreaNumberConversion) {
  const struct {
    const char* text;
    std::optional<std::uint16_t> number;
  } cases[] = {
      {"12", 12},         {"12  ", 12},          {"  12", 12},  {"$1F", 31},
      {"65536", 0},       {"70000", 4464},       {"-1", 65535}, {"X", std::nullopt},
      {"", std::nullopt}, {"1 2", std::nullopt},
  };
  for (const auto& c : cases) {
    Arguments arguments{c.text, "", ""};
    EXPECT_EQ(arguments.AreaNumber(), c.number) << c.text;
  }
}

// The conversion stays; an area outside 1 to 65535 is named with the one used.
TEST(Arguments, AnAreaOutsideTheRangeIsWarnedOf) {
  for (const char* fine : {"1", "65535", "$1F", "12  "}) {
    EXPECT_EQ((Arguments{fine, "", ""}.AreaWarning()), "") << fine;
  }
  // The typed number is judged, not the wrapped one, so 70000 is warned of although 4464 is in
  // range. Text that gives no number is reported as area 0.
  const struct {
    const char* text;
    const char* used;
  } cases[] = {{"70000", "4464"}, {"0", "0"}, {"-1", "65535"}, {"--verbose", "0"}, {"", "0"}};
  for (const auto& c : cases) {
    EXPECT_EQ((Arguments{c.text, "", ""}.AreaWarning()),
              "vdpost: the area " + std::string(c.text) +
                  " is not a whole number from 1 to 65535: the files are posted into area " +
                  c.used)
        << c.text;
  }
}

TEST(SetAside, DosFileNames) {
  for (const char* name :
       {"A", "README.TXT", "PKZ204G.EXE", "12345678.ABC", "X.Z", "R\x82SUM\x82.TXT", "NOEXT"}) {
    EXPECT_TRUE(IsDosFileName(name)) << name;
  }
  // Stricter than IsPlainFileName, which accepts "NAME." and "*.*": here an empty extension and a
  // wildcard are refused.
  for (const char* name : {"", ".", "..", ".TXT", "A.", "123456789.TXT", "A.ABCD", "A.B.C",
                           "TWO WORDS", "A\x01.TXT", "A*.TXT", "DIR\\A.TXT", "C:A.TXT", "A/B"}) {
    EXPECT_FALSE(IsDosFileName(name)) << name;
  }
}

TEST(Arguments, OnlyYesInEitherCaseWantsPasswords) {
  // The extra parentheses keep the macro from splitting its argument at the commas inside the
  // braces.
  for (const char* choice : {"Y", "y"}) EXPECT_TRUE((Arguments{"", "", choice}.PasswordsWanted()));
  for (const char* choice : {"N", "YES", "", " Y"}) {
    EXPECT_FALSE((Arguments{"", "", choice}.PasswordsWanted())) << choice;
  }
}

}  // namespace
}  // namespace post
