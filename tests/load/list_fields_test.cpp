/*
 * Feeds literal strings to the helpers that turn one line of a file list into a record. Columns
 * count from 1, and a field may reach past the end of the line. The first tests take the helpers
 * one by one; the last two pass whole lines to BuildEntryRecord and check the record that results.
 * Nothing is shared between the tests but the start month.
 */
#include "load/list_fields.h"

#include <gtest/gtest.h>

namespace load {
namespace {

// A fixed month keeps the expected day numbers of short dates independent of the day the tests
// run.
constexpr StartMonth kStart{2026, 12};

TEST(ListFields, TakeFieldCutsByColumns) {
  EXPECT_EQ(TakeField("ABCDEFGH", 3, 4), "CDEF");
  // Ten columns from column 6 of an eight-character line leave the three that exist.
  EXPECT_EQ(TakeField("ABCDEFGH", 6, 10), "FGH");
  EXPECT_EQ(TakeField("ABCDEFGH", 9, 4), "");
  // A start of 0 or below acts as column 1 and does not shorten the count: -5 with 2 still gives
  // two characters.
  EXPECT_EQ(TakeField("ABCDEFGH", 0, 2), "AB");
  EXPECT_EQ(TakeField("ABCDEFGH", -5, 2), "AB");
  EXPECT_EQ(TakeField("ABCDEFGH", 65536 + 2, 2), "BC");  // only the low 16 bits count
  EXPECT_EQ(TakeField("", 1, 12), "");
}

TEST(ListFields, TrimControlsRemovesCodesUpTo32AtBothEnds) {
  EXPECT_EQ(TrimControls(" \t\x01 NAME.ZIP \r\x1f"), "NAME.ZIP");
  EXPECT_EQ(TrimControls("A B"), "A B");
  EXPECT_EQ(TrimControls("   "), "");
}

TEST(ListFields, AreaHeadingIsThirdCharacterStarOrShadeBlock) {
  EXPECT_TRUE(IsAreaHeading("  * Area"));
  EXPECT_TRUE(IsAreaHeading("\xB2\xB2\xB2 Games"));
  EXPECT_FALSE(IsAreaHeading("*  Area"));
  EXPECT_FALSE(IsAreaHeading("ab"));
  EXPECT_FALSE(IsAreaHeading(""));
}

TEST(ListFields, EntryTestLooksTwoAndThreeColumnsAfterTheDateColumn) {
  struct Case {
    const char* line;
    std::int32_t dateColumn;
    bool entry;
  };
  // With the date at column 1, column 3 must hold "/" or "-" and column 4 must not repeat that
  // same mark, so "01//5" fails and "01/-5" passes. A missing column 4 is accepted. For "/" at
  // date column -1, the mark is looked for at column 1.
  for (Case c : {Case{"01/15/93", 1, true}, Case{"01-15-93", 1, true}, Case{"01//5/93", 1, false},
                 Case{"01--5", 1, false}, Case{"01/", 1, true}, Case{"01", 1, false},
                 Case{"01.15.93", 1, false}, Case{"x 01/15/93", 3, true}, Case{"01/-5", 1, true},
                 Case{"", 1, false}, Case{"/", -1, true}}) {
    EXPECT_EQ(IsEntryLine(c.line, c.dateColumn), c.entry) << c.line << " @" << c.dateColumn;
  }
}

TEST(ListFields, SizeConversion) {
  struct Case {
    const char* field;
    std::int32_t size;
  };
  // Commas are dropped and leading blanks allowed, but a trailing blank or a letter makes the
  // whole field 0. A "$" introduces a hexadecimal number.
  for (Case c : {Case{"1,234,567", 1234567}, Case{"   12,345", 12345}, Case{"1234     ", 0},
                 Case{"  123456", 123456}, Case{"", 0}, Case{"  -5", -5}, Case{"$FF", 255},
                 Case{"12a", 0}, Case{",,,", 0}, Case{"999999999", 999999999}}) {
    EXPECT_EQ(ConvertSize(c.field), c.size) << c.field;
  }
}

TEST(ListFields, DateConversion) {
  struct Case {
    const char* field;
    std::uint16_t day;
  };
  // Day 0 is 1 January 1900: 93 years of 365 days plus 23 leap days give 33968. A field that is no
  // date gives 65535. The separators are not checked here, so dots convert although IsEntryLine
  // refuses them.
  for (Case c : {Case{"01/01/93", 33968}, Case{"01/15/93", 33982}, Case{"12/31/99", 36523},
                 Case{"12-31-99", 36523}, Case{"13/01/93", 65535}, Case{"00/10/93", 65535},
                 Case{"02/29/96", 35122}, Case{" 1/ 5/93", 33972}, Case{"  /15/93", 65535},
                 Case{"ab/15/93", 65535}, Case{"01/32/93", 65535}, Case{"01.15.93", 33982},
                 // Two-digit years: 80 to 99 in the last century, 00 to 79 in this one, where
                 // 2079 lies past the last day number.
                 Case{"01/01/80", 29219}, Case{"01/01/00", 36524}, Case{"02/29/00", 36583},
                 Case{"03/01/00", 36584}, Case{"02-15-05", 38396}, Case{"12/31/78", 65378},
                 Case{"01/01/79", 65535}, Case{"01/01/-5", 65535}, Case{"01/01/$F", 42003}}) {
    EXPECT_EQ(ConvertDate(c.field, kStart), c.day) << c.field;
  }
}

TEST(ListFields, ShortDateFieldMeansFirstOfTheStartMonth) {
  // 1 December 2026 counted from 1 January 1900.
  EXPECT_EQ(ConvertDate("01/", kStart), 46355);
  // January and February 1900 have 31 + 28 days, as 1900 was no leap year.
  EXPECT_EQ(ConvertDate("", StartMonth{1900, 3}), 59);
}

TEST(ListFields, WorkedExampleLine) {
  std::string line =
      "FILE0001.ZIP"
      " "
      "  123,456"
      " "
      "01/15/93"
      " "
      "Best DOS utility for you, with a long description going past forty";
  ASSERT_TRUE(IsEntryLine(line, 24));
  // The columns stand in the order name, size, date, description; a null continuation means a
  // one-line description.
  common::VdFileRecord record = BuildEntryRecord(line, nullptr, {1, 14, 24, 33}, 7, kStart);
  EXPECT_EQ(record.fileName, "FILE0001.ZIP");
  EXPECT_EQ(record.fileSize, 123456);
  EXPECT_EQ(record.fileDate, 33982);
  EXPECT_EQ(record.secondDate, 33982);
  EXPECT_EQ(record.areaNumber, 7);
  EXPECT_EQ(record.description, "Best DOS utility for you, with a long de");
  for (const std::string& keyword : record.keywords) EXPECT_EQ(keyword, "");
}

TEST(ListFields, TwoLineDescriptionJoinsWithOneBlankAndCutsAtSixty) {
  std::string line = "A.ZIP  10 01/15/93 " + std::string(40, 'f') + "tail";
  std::string continuation = std::string(19, ' ') + std::string(45, 'x');
  // The first part is cut to 40 before joining, which drops "tail"; 40 + 1 blank leaves room for
  // 19 of the 45 x.
  common::VdFileRecord record = BuildEntryRecord(line, &continuation, {1, 7, 10, 20}, 1, kStart);
  EXPECT_EQ(record.description, std::string(40, 'f') + " " + std::string(19, 'x'));

  line = "A.ZIP  10 01/15/93 First part";

  std::string empty;
  // An empty continuation is not the same as a null one: the joining blank is still added.
  record = BuildEntryRecord(line, &empty, {1, 7, 10, 20}, 1, kStart);
  EXPECT_EQ(record.description, "First part ");
}

}  // namespace
}  // namespace load
