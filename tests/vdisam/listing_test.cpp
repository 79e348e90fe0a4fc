// The three ways a listing is written, read back as a spreadsheet or a script reads them, and
// the forms of dates and times.
#include "common/listing.h"

#include <gtest/gtest.h>

#include "tests/vdisam/parse_back.h"
#include "tools/vdisam/record_fields.h"

namespace vdisam {
namespace {

using vdisam_testing::Json;

// One column of each kind. The rows below give their fields in this order, and the JSON test
// relies on it through the literal positions 0, 1 and 2.
const std::vector<Column> kColumns = {
    {"record", FieldKind::kNumber}, {"name", FieldKind::kText}, {"words", FieldKind::kList}};

// Texts that need quoting or escaping, an empty text, a missing value and UTF-8.
std::vector<Row> TrickyRows() {
  // The last row lacks both number and name: the JSON test takes a missing number to mean that the
  // name is null too.
  return {
      {Field::Of("1"), Field::Of("plain"), Field::List({"A", "B"})},
      {Field::Of("22"), Field::Of("comma, and \"quotes\""), Field::List({})},
      {Field::Of("333"), Field::Of("two\r\nlines\\ and a tab\t\x01"), Field::List({"\xC3\x9C"})},
      {Field::Of("4"), Field::Of(""), Field::List({"X"})},
      {Field::None(), Field::None(), Field::List({})},
  };
}

// Runs the whole life of a writer: the sink appends each piece to the result, which is returned
// only once Finish has ended the listing, also when there are no rows.
std::string Write(ListingFormat format, const std::vector<Row>& rows) {
  std::string out;
  ListingWriter writer(format, kColumns, [&](std::string_view text) { out += text; });
  for (const Row& row : rows) writer.Add(row);
  writer.Finish();
  return out;
}

TEST(Listing, CsvHasAHeaderRowAndReadsBackCellForCell) {
  const std::vector<Row> rows = TrickyRows();
  const std::string csv = Write(ListingFormat::kCsv, rows);
  // The 20 characters are the 17 of the header, CR LF and the first digit of row 1, so the number
  // stands unquoted.
  EXPECT_EQ(csv.substr(0, 20), "record,name,words\r\n1");
  EXPECT_NE(csv.find("\"comma, and \"\"quotes\"\"\""), std::string::npos);
  const auto table = vdisam_testing::ParseCsv(csv);
  ASSERT_TRUE(table.has_value()) << csv;
  ASSERT_EQ(table->size(), rows.size() + 1);
  EXPECT_EQ((*table)[0], (std::vector<std::string>{"record", "name", "words"}));
  for (std::size_t r = 0; r < rows.size(); ++r) {
    for (std::size_t c = 0; c < kColumns.size(); ++c) {
      // CSV cells carry no type, so each is compared with the field's plain text form; r + 1 steps
      // over the header row.
      EXPECT_EQ((*table)[r + 1][c], PlainText(rows[r][c])) << r << " " << c;
    }
  }
  EXPECT_EQ(Write(ListingFormat::kCsv, {}), "record,name,words\r\n");
}

TEST(Listing, JsonIsOneArrayOfObjectsWithTypedValues) {
  const std::vector<Row> rows = TrickyRows();
  const std::string text = Write(ListingFormat::kJson, rows);
  const std::optional<Json> json = vdisam_testing::ParseJson(text);
  ASSERT_TRUE(json.has_value()) << text;
  ASSERT_EQ(json->kind, Json::Kind::kArray);
  ASSERT_EQ(json->items.size(), rows.size());
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const Json& object = json->items[r];
    ASSERT_EQ(object.members.size(), 3u);
    EXPECT_EQ(object.members[0].first, "record");
    if (rows[r][0].value) {
      EXPECT_EQ(object["record"].kind, Json::Kind::kNumber);
      // The reader keeps a number as written, so the digits are compared as text, without
      // conversion.
      EXPECT_EQ(object["record"].text, *rows[r][0].value);
    } else {
      EXPECT_TRUE(object["record"].IsNull());
      EXPECT_TRUE(object["name"].IsNull());
    }
    if (rows[r][1].value) {
      EXPECT_EQ(object["name"].text, *rows[r][1].value);
    }
    // An empty list must still be an array, never null, also in the row whose other values are
    // missing.
    ASSERT_EQ(object["words"].kind, Json::Kind::kArray);
    ASSERT_EQ(object["words"].items.size(), rows[r][2].items.size());
    for (std::size_t k = 0; k < rows[r][2].items.size(); ++k) {
      EXPECT_EQ(object["words"].items[k].text, rows[r][2].items[k]);
    }
  }
  EXPECT_EQ(Write(ListingFormat::kJson, {}), "[]\n");
}

TEST(Listing, TextLinesUpColumnsByCharacters) {
  const std::string text =
      Write(ListingFormat::kText, {
                                      {Field::Of("7"),
                                       Field::Of("\xC3\x9C"
                                                 "ber"),
                                       Field::List({"A", "B"})},
                                      {Field::Of("1234"), Field::Of("x"), Field::List({})},
                                  });
  // Numbers are right-aligned to the six characters of "record": 7 gets five spaces before it,
  // 1234 two. The name in the first row is five bytes but four characters, as wide as "name", so
  // only the two-space gap follows it. The row with an empty list ends right after x, without
  // padding. The literals are split after \x9C because the b and e that follow would be read as
  // more hex digits.
  EXPECT_EQ(text,
            "record  name  words\n"
            "     7  \xC3\x9C"
            "ber  A B\n"
            "  1234  x\n");
}

TEST(Listing, DatesAndTimesOfDay) {
  // Days count from 0 at 1900-01-01. January and February 1900 have 31 + 28 = 59 days, so day 59
  // is 1 March. 65534 is the last day with a date; 65535, the highest 16-bit value, means none.
  const std::pair<std::uint16_t, std::optional<std::string>> dates[] = {
      {0, "1900-01-01"},
      {59, "1900-03-01"},  // 1900 has no 29 February
      {33999, "1993-02-01"},
      {65534, "2079-06-05"},
      {65535, std::nullopt}};
  for (const auto& [day, text] : dates) EXPECT_EQ(IsoDate(day), text) << day;
  // Seconds since midnight: 3723 is 3600 + 2 * 60 + 3. A day ends at 86399, so 86400 and negative
  // values give no time instead of wrapping round.
  const std::pair<std::int32_t, std::optional<std::string>> times[] = {{0, "00:00:00"},
                                                                       {3723, "01:02:03"},
                                                                       {86399, "23:59:59"},
                                                                       {86400, std::nullopt},
                                                                       {-1, std::nullopt}};
  for (const auto& [seconds, text] : times) EXPECT_EQ(TimeOfDay(seconds), text) << seconds;
}

}  // namespace
}  // namespace vdisam
