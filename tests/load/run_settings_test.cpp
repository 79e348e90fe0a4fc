/*
 * Checks how the command line becomes a RunSettings. ParseOptions first wants at least eight
 * arguments and otherwise asks for the usage text. It then reads options 2 to 7 as whole numbers
 * and reports the first bad one by its number, and takes options 8 and 9 as yes or no. The
 * settings are meant to be used only when the outcome is kRun.
 */
#include "load/run_settings.h"

#include <gtest/gtest.h>

namespace load {
namespace {

using Outcome = ParsedOptions::Outcome;

std::vector<std::string> Arguments(std::vector<std::string> arguments) { return arguments; }

TEST(RunSettings, FewerThanEightArgumentsShowUsage) {
  EXPECT_EQ(ParseOptions({}).outcome, Outcome::kShowUsage);
  // Seven arguments are one short: option 8 is required and only the ninth may be left out.
  EXPECT_EQ(ParseOptions(Arguments({"L", "1", "1", "14", "24", "33", "0"})).outcome,
            Outcome::kShowUsage);
}

TEST(RunSettings, EightArgumentsRunWithKeywordsOff) {
  // The y is option 8, the two-line answer. With no ninth argument keywords stay off.
  ParsedOptions parsed = ParseOptions({"LIST.TXT", "3", "1", "14", "24", "33", "2", "y"});
  ASSERT_EQ(parsed.outcome, Outcome::kRun);
  const RunSettings& s = parsed.settings;
  EXPECT_EQ(s.listFileName, "LIST.TXT");
  EXPECT_EQ(s.startingArea, 3);
  EXPECT_EQ(s.nameColumn, 1);
  EXPECT_EQ(s.sizeColumn, 14);
  EXPECT_EQ(s.dateColumn, 24);
  EXPECT_EQ(s.descriptionColumn, 33);
  EXPECT_EQ(s.linesToSkip, 2);
  EXPECT_TRUE(s.twoLineDescriptions);
  EXPECT_FALSE(s.keywordsWanted);
}

TEST(RunSettings, OnlyTheOneLetterYCountsAsYes) {
  struct Case {
    const char* answer;
    bool yes;
  };
  for (Case c : {Case{"Y", true}, Case{"y", true}, Case{"YES", false}, Case{"yes", false},
                 Case{"N", false}, Case{"", false}, Case{" Y", false}}) {
    // The same answer goes in as options 8 and 9, so both are held to the same rule. Anything but
    // a lone Y or y means no and is not an error.
    ParsedOptions parsed = ParseOptions({"L", "0", "1", "1", "1", "1", "0", c.answer, c.answer});
    ASSERT_EQ(parsed.outcome, Outcome::kRun);
    EXPECT_EQ(parsed.settings.twoLineDescriptions, c.yes) << c.answer;
    EXPECT_EQ(parsed.settings.keywordsWanted, c.yes) << c.answer;
  }
}

TEST(RunSettings, WholeNumbersAcceptBlanksSignsAndHex) {
  // A dollar sign marks hex, so $10 is 16 and $1F is 31. Blanks around a number and a leading sign
  // are allowed, and the date column of -1 is accepted as it is.
  ParsedOptions parsed = ParseOptions({"L", "$10", "  5  ", "+14", "-1", "$1F", "0", "N"});
  ASSERT_EQ(parsed.outcome, Outcome::kRun);
  EXPECT_EQ(parsed.settings.startingArea, 16);
  EXPECT_EQ(parsed.settings.nameColumn, 5);
  EXPECT_EQ(parsed.settings.sizeColumn, 14);
  EXPECT_EQ(parsed.settings.dateColumn, -1);
  EXPECT_EQ(parsed.settings.descriptionColumn, 31);
}

TEST(RunSettings, OptionsTwoToSevenMustBeWholeNumbers) {
  for (std::size_t option = 2; option <= 7; ++option) {
    // A lone dollar or plus sign has no digits, and a blank inside a number splits it, so each of
    // these must be refused.
    for (const char* bad : {"abc", "", "12x", "1 2", "$", "+"}) {
      std::vector<std::string> arguments = {"L", "1", "1", "14", "24", "33", "0", "N", "N"};
      // Options are numbered from 1 and the vector from 0. The others keep good values, so the
      // message can only be about this one.
      arguments[option - 1] = bad;
      ParsedOptions parsed = ParseOptions(arguments);
      ASSERT_EQ(parsed.outcome, Outcome::kBadNumber) << option << " " << bad;
      EXPECT_NE(parsed.message.find("[" + std::to_string(option) + "]"), std::string::npos)
          << parsed.message;
    }
  }
}

TEST(RunSettings, UsageTextIsBannerUsageBlankAndNineOptionLines) {
  std::vector<std::string> lines = UsageText();
  // Banner, usage and blank line come first, so option n stands at index n + 2, as with option 7
  // at index 9.
  ASSERT_EQ(lines.size(), 12u);
  EXPECT_EQ(lines[0], "VDLOAD.EXE 1.02");
  EXPECT_EQ(lines[1], "Usage : vdload (options) [1] [2] [3] [4] [5] [6] [7] [8] [9]");
  EXPECT_EQ(lines[2], "");
  EXPECT_EQ(lines[3], "[1] = Path To File List To Add");
  EXPECT_EQ(lines[4], "[2] = Start Adding Begining With File Area #?");
  EXPECT_EQ(lines[9], "[7] = Start Reading File List At Line #?");
  EXPECT_EQ(lines[11], "[9] = Add Keywords (Y/N) ?");
}

}  // namespace
}  // namespace load
