/*
 * Checks the text form of a configuration record, in which each line holds a key padded to 15
 * columns and its value from column 16 on. Export turns a record into twelve such lines and writes
 * them with CR LF. Import reads a file, applies its lines one after another to the caller's record
 * and passes a line counter to an optional callback. Formatting and parsing of numbers are also
 * tested alone, since they decide which digits of an amount survive the trip.
 */
#include "setup/ascii_config.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace setup {
namespace {

using common::ConfigRecord;
using testing_support::TempDir;

TEST(AsciiConfig, ExportOfTheDefaults) {
  const std::vector<std::string> expected = {
      "USECURITY      10",
      "USYSOP         1000",
      "BULLASCI       C:\\WC30\\BULL\\BULL1.BBS",
      "BULLANSI       C:\\WC30\\BULL\\BULL1.SCR",
      "STARTBAL       0.25",
      "AMTCREDIT      0.00",
      "COSTPERK       0.0050",
      "VDUSERDB       C:\\WC30\\VD\\USERDAT",
      "VDFILEDB       C:\\WC30\\VD\\FILEDAT",
      "BADKEYPATH     C:\\WC30",
      "LISTPATH       C:\\TEMP",
      "USERTSCTS      Y",
  };
  EXPECT_EQ(AsciiConfigLines(ConfigRecord::Defaults()), expected);

  TempDir dir;
  ASSERT_EQ(WriteAsciiConfig(dir.File("OUT.TXT"), ConfigRecord::Defaults()), host::IoError::kOk);
  std::string file;
  // The last line gets its CR LF too; import must not take that for the start of another line.
  for (const auto& line : expected) file += line + "\r\n";
  EXPECT_EQ(dir.Read("OUT.TXT"), file);
}

TEST(AsciiConfig, EmptyValuesAndNegativeAmounts) {
  ConfigRecord record;
  record.SetReal(common::kAmountCredit, -1.005);
  record.SetReal(common::kStartingBalance, 12.5);
  const auto lines = AsciiConfigLines(record);
  EXPECT_EQ(lines[2], "BULLASCI       ");
  EXPECT_EQ(lines[4], "STARTBAL       12.50");
  // 1.005 has no exact binary form, so its last printed digit depends on the stored value. The
  // check on the next field covers just the sign, at offset 15, where the value begins.
  EXPECT_EQ(lines[5].substr(15, 1), "-");
  EXPECT_EQ(lines[11], "USERTSCTS      ");
}

// The arguments are value, decimals and least width. A short result is padded on the left, as 1
// becomes "  1" at width 3; a longer one is not cut, as 0.00 shows.
TEST(AsciiConfig, FixedPointFormat) {
  EXPECT_EQ(FormatFixed(0, 2, 3), "0.00");
  EXPECT_EQ(FormatFixed(0.005, 4, 5), "0.0050");
  EXPECT_EQ(FormatFixed(-2.5, 2, 3), "-2.50");
  EXPECT_EQ(FormatFixed(1.999, 2, 3), "2.00");
  EXPECT_EQ(FormatFixed(1, 0, 3), "  1");
  // A value exactly half way goes away from zero, as the DOS run time wrote it.
  EXPECT_EQ(FormatFixed(0.125, 2, 3), "0.13");
  // Eighths and thirty-seconds are exact in binary, so these are true ties. Rounding ties to the
  // even digit would give -0.12 here and 0.0312 for 0.03125, while 2.375 would come out as 2.38
  // either way.
  EXPECT_EQ(FormatFixed(-0.125, 2, 3), "-0.13");
  EXPECT_EQ(FormatFixed(2.375, 2, 3), "2.38");
  EXPECT_EQ(FormatFixed(0.03125, 4, 5), "0.0313");
  EXPECT_EQ(FormatFixed(0.00005, 4, 5), "0.0001");  // not a tie in binary: nearest is above
}

TEST(AsciiConfig, RealNumbersAsThePascalRunTimeReadsThem) {
  struct Case {
    const char* text;
    std::optional<double> value;
  };
  // An empty value means the text is refused as a whole. A decimal point needs digits on both
  // sides and an E needs digits after it. 1E40 would fit a double but lies above the largest Turbo
  // Pascal Real, about 1.7E38.
  const Case cases[] = {
      {"0.25", 0.25}, {"-1.5", -1.5}, {"+3", 3.0}, {"1E2", 100.0}, {"2.5e-1", 0.25},
      {"12", 12.0},   {"", {}},       {"ABC", {}}, {"1.", {}},     {".5", {}},
      {"1.2.3", {}},  {"1E", {}},     {"1 2", {}}, {"1E40", {}},   {"-", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseRealNumber(c.text), c.value) << c.text;
}

TEST(AsciiConfig, ImportLineRules) {
  struct Case {
    const char* line;
    const common::ConfigField* field;
    const char* expected;  // the field's value after the line, as text
  };
  const std::string longPath = "C:\\" + std::string(60, 'a');
  // Words keep 16 bits: 70000 - 65536 = 4464, and -1 becomes 65535. Text that is no number gives
  // 0, and a leading $ means hexadecimal. Blanks before the key are dropped but still count
  // towards column 16: two blanks, USYSOP and seven blanks make 15. Letters joined to BULLASCI
  // make it an unknown key, so that field stays empty.
  const Case cases[] = {
      {"usecurity      70000", &common::kUserSecurity, "4464"},
      {"USECURITY      abc", &common::kUserSecurity, "0"},
      {"USECURITY      -1", &common::kUserSecurity, "65535"},
      {"USYSOP", &common::kSysopSecurity, "0"},
      {"  USYSOP       250", &common::kSysopSecurity, "250"},
      {"USYSOP         $10", &common::kSysopSecurity, "16"},
      {"BULLASCI          c:\\bull.bbs  ", &common::kBulletinAscii, "C:\\BULL.BBS"},
      {"BULLASCIXXXXXXXXC:\\X", &common::kBulletinAscii, ""},
      {"STARTBAL       1.25", &common::kStartingBalance, "1.25"},
      {"COSTPERK       junk", &common::kCostPerKilobyte, "0"},
      {"USERTSCTS      yes", &common::kUseRtsCts, "Y"},
      {"LISTPATH\t\tC:\\TMP", &common::kListPath, ""},  // a tab is not column 16
      {"BOGUS          1", &common::kUserSecurity, "0"},
  };
  for (const auto& c : cases) {
    // A fresh record for each case, so that 0 or an empty string also shows that a line set
    // nothing.
    ConfigRecord record;
    ApplyAsciiConfigLine(c.line, &record);
    std::string value;
    switch (c.field->type) {
      case common::ConfigFieldType::kWord:
        value = std::to_string(record.Word(*c.field));
        break;
      case common::ConfigFieldType::kString:
        value = record.String(*c.field);
        break;
      case common::ConfigFieldType::kReal:
        // Dropping .00 lets a zero amount be written as 0 in the table, while 1.25 keeps its
        // decimals.
        value = FormatFixed(record.Real(*c.field), 2, 0);
        if (value.ends_with(".00")) value.resize(value.size() - 3);
        break;
    }
    EXPECT_EQ(value, c.expected) << c.line;
  }

  ConfigRecord record;
  ApplyAsciiConfigLine("VDFILEDB       " + longPath, &record);
  // The path has 63 characters; the field keeps the first 50, in upper case.
  EXPECT_EQ(record.FileDatabase().size(), 50u);
  EXPECT_EQ(record.FileDatabase().substr(0, 5), "C:\\AA");
}

TEST(AsciiConfig, LongLineIsCutAt255) {
  ConfigRecord record;
  // The value begins at column 16; everything past column 255 is lost, so the number reads as
  // the digits that are left.
  std::string line = "USECURITY" + std::string(6, ' ') + std::string(239, ' ') + "12" + "34";
  // The key and the blanks take 9 + 6 + 239 = 254 columns, so 1 stands in column 255 and 2, 3 and
  // 4 are cut off.
  ASSERT_EQ(line.size(), 258u);
  ApplyAsciiConfigLine(line, &record);
  EXPECT_EQ(record.UserSecurity(), 1u);
}

TEST(AsciiConfig, ExportThenImportRestoresTheRecord) {
  TempDir dir;
  ConfigRecord record = ConfigRecord::Defaults();
  record.SetString(common::kBadKeyPath, "c:\\keys");
  record.SetReal(common::kAmountCredit, 1.234);
  record.SetWord(common::kSysopSecurity, 65535);
  ASSERT_EQ(WriteAsciiConfig(dir.File("ROUND.TXT"), record), host::IoError::kOk);

  ConfigRecord imported;
  std::vector<int> counters;
  ASSERT_EQ(ReadAsciiConfig(dir.File("ROUND.TXT"), &imported,
                            [&counters](std::uint8_t n) { counters.push_back(n); }),
            host::IoError::kOk);
  // Twelve lines and the empty one after the last CR LF.
  ASSERT_FALSE(counters.empty());
  EXPECT_EQ(counters.front(), 1);
  // One call for each exported line; the CR LF after the twelfth opens no thirteenth.
  EXPECT_EQ(counters.size(), 12u);

  // The text form loses detail: import puts paths in upper case, and the credit is written with
  // two decimals, so 1.234 returns as 1.23. The expected record gets the same changes before the
  // raw bytes are compared.
  ConfigRecord expected = record;
  expected.SetString(common::kBadKeyPath, "C:\\KEYS");
  expected.SetReal(common::kAmountCredit, 1.23);
  EXPECT_EQ(imported.RawBytes(), expected.RawBytes());
}

TEST(AsciiConfig, EmptyFileReadsOneLineAndLeavesEverythingZero) {
  TempDir dir;
  dir.Write("EMPTY.TXT", "");
  ConfigRecord record = ConfigRecord::Defaults();
  std::vector<int> counters;
  ASSERT_EQ(ReadAsciiConfig(dir.File("EMPTY.TXT"), &record,
                            [&counters](std::uint8_t n) { counters.push_back(n); }),
            host::IoError::kOk);
  EXPECT_EQ(counters, std::vector<int>{1});
  // The record held the defaults before the call. Import starts from a zeroed record, so a setting
  // that the file leaves out does not keep its old value.
  EXPECT_EQ(record.RawBytes(), ConfigRecord().RawBytes());
}

TEST(AsciiConfig, LineCounterWrapsAt256AndCtrlZEndsTheFile) {
  TempDir dir;
  std::string file;
  for (int i = 0; i < 300; ++i) file += "X\r\n";
  // The hex escape stops after 1A because U is no hex digit. A letter from A to F there would
  // become part of the escape.
  file += "USYSOP         5\r\n\x1AUSECURITY      9\r\n";
  dir.Write("MANY.TXT", file);
  ConfigRecord record;
  std::vector<int> counters;
  ASSERT_EQ(ReadAsciiConfig(dir.File("MANY.TXT"), &record,
                            [&counters](std::uint8_t n) { counters.push_back(n); }),
            host::IoError::kOk);
  ASSERT_GE(counters.size(), 301u);
  EXPECT_EQ(counters[254], 255);
  EXPECT_EQ(counters[255], 0);
  EXPECT_EQ(record.SysopSecurity(), 5u);
  EXPECT_EQ(record.UserSecurity(), 0u);
}

TEST(AsciiConfig, LinesCountedUpToTheEndOfTheFile) {
  // A line end right before the end (or before a Ctrl-Z) ends the last line; an empty line in
  // the middle is counted like any other.
  const std::pair<const char*, int> cases[] = {
      {"A\r\n", 1},     {"A", 1},          {"A\r\nB", 2}, {"A\r\n\r\n", 2},
      {"A\r\n\x1A", 1}, {"A\x1A\r\nB", 1}, {"\r\n", 1},   {"\r\n\r\nA\r\n", 3},
  };
  for (const auto& [content, lines] : cases) {
    TempDir dir;
    dir.Write("LINES.TXT", content);
    ConfigRecord record;
    // Keeps the number from the last call, not the number of calls; the two agree for files this
    // short.
    int counted = 0;
    ASSERT_EQ(ReadAsciiConfig(dir.File("LINES.TXT"), &record,
                              [&counted](std::uint8_t n) { counted = n; }),
              host::IoError::kOk);
    EXPECT_EQ(counted, lines) << testing::PrintToString(std::string(content));
  }
}

TEST(AsciiConfig, LastOfARepeatedKeyWinsAndLoneCrOrLfEndLines) {
  TempDir dir;
  dir.Write("REP.TXT", "USYSOP         1\rUSYSOP         2\nUSECURITY      3");
  ConfigRecord record;
  // The third line has no line end and still counts. A null callback is allowed and just means
  // that no progress is reported.
  ASSERT_EQ(ReadAsciiConfig(dir.File("REP.TXT"), &record, nullptr), host::IoError::kOk);
  EXPECT_EQ(record.SysopSecurity(), 2u);
  EXPECT_EQ(record.UserSecurity(), 3u);
}

TEST(AsciiConfig, MissingFileLeavesTheRecordUnchanged) {
  TempDir dir;
  ConfigRecord record = ConfigRecord::Defaults();
  EXPECT_EQ(ReadAsciiConfig(dir.File("NONE.TXT"), &record, nullptr), host::IoError::kFileNotFound);
  // The record may be cleared only once the file is known to be there, or a wrong name would wipe
  // the settings in memory.
  EXPECT_EQ(record.RawBytes(), ConfigRecord::Defaults().RawBytes());
}

}  // namespace
}  // namespace setup
