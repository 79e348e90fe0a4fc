#include "load/column_guess.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "load/column_report.h"
#include "load/list_reader.h"
#include "tests/support/file_reading.h"

namespace load {
namespace {

constexpr StartMonth kStart{2026, 1};

std::vector<std::string> ExampleList(const std::string& name) {
  const std::string path = std::string(VD_SOURCE_DIR) + "/examples/load/VDLOAD/" + name;
  ListReader reader;
  EXPECT_EQ(ListReader::Open(path, ListEncoding::kCodePage437, &reader), host::IoError::kOk);
  std::vector<std::string> lines;
  std::string line;
  while (!reader.AtEnd()) {
    EXPECT_EQ(reader.ReadLine(&line), host::IoError::kOk);
    lines.push_back(line);
  }
  return lines;
}

// A line with its fields at the given 1-based columns (right-aligned where asked).
std::string At(std::initializer_list<std::pair<int, std::string>> fields) {
  std::string line;
  for (const auto& [column, text] : fields) {
    if (line.size() < static_cast<std::size_t>(column - 1)) line.resize(column - 1, ' ');
    line += text;
  }
  return line;
}

std::string Described(const std::vector<ColumnFinding>& findings) {
  std::string text;
  for (const ColumnFinding& finding : findings) {
    text += finding.reason + ":";
    for (int line : finding.lines) text += " " + std::to_string(line);
    text += "\n";
  }
  return text;
}

struct Expected {
  FieldColumns columns;
  int skip;
  bool twoLines;
  int startArea;
};

void ExpectProposal(const ColumnGuess& guess, const Expected& expected) {
  ASSERT_TRUE(guess.proposal) << guess.unknownBecause;
  const ColumnProposal& proposal = *guess.proposal;
  EXPECT_EQ(proposal.columns.name, expected.columns.name);
  EXPECT_EQ(proposal.columns.size, expected.columns.size);
  EXPECT_EQ(proposal.columns.date, expected.columns.date);
  EXPECT_EQ(proposal.columns.description, expected.columns.description);
  EXPECT_EQ(proposal.linesToSkip, expected.skip);
  EXPECT_EQ(proposal.twoLineDescriptions, expected.twoLines);
  EXPECT_EQ(proposal.startingArea, expected.startArea);
}

TEST(ColumnGuessTest, TheSampleListsGetTheirCommandLines) {
  // FILES.LST: three header lines, headings naming areas 1 to 3, one line with a size that is
  // not right-aligned and one with an invalid date, both named.
  ColumnGuess guess = GuessColumns(ExampleList("FILES.LST"), kStart);
  ExpectProposal(guess, {{1, 14, 24, 33}, 3, false, 0});
  EXPECT_EQ(guess.proposal->areaHeadings, 3);
  ASSERT_EQ(guess.findings.size(), 2u);
  EXPECT_EQ(guess.findings[0].lines, std::vector<int>{11});
  EXPECT_NE(guess.findings[0].reason.find("date"), std::string::npos);
  EXPECT_EQ(guess.findings[1].lines, std::vector<int>{14});
  EXPECT_NE(guess.findings[1].reason.find("size"), std::string::npos);

  // NEWFILES.LST: one header line, two-line descriptions, the heading names area 4.
  guess = GuessColumns(ExampleList("NEWFILES.LST"), kStart);
  ExpectProposal(guess, {{1, 14, 24, 33}, 1, true, 3});
  EXPECT_TRUE(guess.findings.empty()) << Described(guess.findings);
}

TEST(ColumnGuessTest, CommonBoardListLayouts) {
  // Header with a rule, sizes right-aligned to column 21, dashes in the dates, descriptions that
  // go on over several "|" lines (the import passes those over), no headings.
  const std::vector<std::string> ruled = {
      "                         Files in Area 1",
      "File Name     Size    Date     Description",
      "============  ======= ======== =====================",
      At({{1, "PKZ204G.EXE"}, {16, "202574"}, {23, "02-01-93"}, {32, "PKZIP archiver"}}),
      At({{32, "| continued"}}),
      At({{32, "| and continued"}}),
      At({{1, "LIST90H.ZIP"}, {17, "98311"}, {23, "11-20-92"}, {32, "File viewer"}}),
      At({{1, "A.ZIP"}, {21, "1"}, {23, "11-21-92"}, {32, "Short one"}}),
  };
  ColumnGuess guess = GuessColumns(ruled, kStart);
  ExpectProposal(guess, {{1, 13, 23, 32}, 3, false, 1});
  ASSERT_EQ(guess.findings.size(), 1u);
  EXPECT_EQ(guess.findings[0].lines, (std::vector<int>{5, 6}));

  // The date before the size, and a shade-block heading right above a blank line and the first
  // entry: both are examined, and the heading names no number.
  const std::vector<std::string> dateFirst = {
      "Uploads this week",
      "\xB2\xB2\xB2 New files",
      "",
      At({{1, "NAME.ZIP"}, {14, "01/15/93"}, {27, "12345"}, {33, "first"}}),
      At({{1, "OTHER.ARJ"}, {14, "01/16/93"}, {23, "1,234,567"}, {33, "second"}}),
  };
  guess = GuessColumns(dateFirst, kStart);
  ExpectProposal(guess, {{1, 23, 14, 33}, 1, false, 0});
  EXPECT_EQ(guess.proposal->firstHeadingLine, 2);
  EXPECT_FALSE(guess.proposal->areaFromHeading);
  EXPECT_TRUE(guess.findings.empty()) << Described(guess.findings);
}

TEST(ColumnGuessTest, ListsItCannotReadAreNamedOrRefused) {
  // The name field is 12 wide: a date starting in column 11 runs into it.
  const ColumnGuess narrow =
      GuessColumns({At({{1, "NAME.ZIP"}, {11, "01/15/93"}, {23, "12345"}, {29, "first"}})}, kStart);
  ASSERT_TRUE(narrow.proposal);
  ASSERT_EQ(narrow.findings.size(), 1u) << Described(narrow.findings);
  EXPECT_NE(narrow.findings[0].reason.find("name"), std::string::npos);

  EXPECT_FALSE(GuessColumns({"Just some text", "no files here"}, kStart).proposal);
  EXPECT_FALSE(GuessColumns({}, kStart).proposal);
  // One blank between fields: nothing stands in a fixed column.
  const ColumnGuess wandering = GuessColumns(
      {"A.ZIP 100 01/01/93 one", "LONGER.ZIP 2000 01/02/93 two", "MIDDLE1.ZIP 30 01/03/93 x"},
      kStart);
  EXPECT_FALSE(wandering.proposal);
  EXPECT_NE(wandering.unknownBecause.find("dates"), std::string::npos);

  // Four-digit years are read as their first two digits.
  const ColumnGuess fourDigits =
      GuessColumns({At({{1, "A.ZIP"}, {14, "12345"}, {20, "01/15/1993"}, {31, "a"}}),
                    At({{1, "B.ZIP"}, {14, "12345"}, {20, "01/16/1993"}, {31, "b"}})},
                   kStart);
  ASSERT_TRUE(fourDigits.proposal);
  ASSERT_EQ(fourDigits.findings.size(), 1u);
  EXPECT_NE(fourDigits.findings[0].reason.find("four-digit"), std::string::npos);
  EXPECT_EQ(fourDigits.findings[0].lines, (std::vector<int>{1, 2}));
}

TEST(ColumnReportTest, RulerAndShellWords) {
  EXPECT_EQ(ColumnRuler(20), "----+----1----+----2");
  EXPECT_EQ(ColumnRuler(101).substr(95), "----0-");
  EXPECT_EQ(ShellWord("FILES.LST"), "FILES.LST");
  EXPECT_EQ(ShellWord("/srv/bbs/lists/new-files_2.lst"), "/srv/bbs/lists/new-files_2.lst");
  EXPECT_EQ(ShellWord("C:\\LISTS\\FILES.LST"), "'C:\\LISTS\\FILES.LST'");
  EXPECT_EQ(ShellWord("it's $HOME; rm"), "'it'\\''s $HOME; rm'");
  EXPECT_EQ(ShellWord(""), "''");
}

}  // namespace
}  // namespace load
