// Layouts of the board's file record and the door's user record, and the user key's name order.
#include <gtest/gtest.h>

#include "common/vd_user_record.h"
#include "common/wildcat_file_record.h"

namespace common {
namespace {

TEST(WildcatFileRecord, FieldsLandAtTheirOffsets) {
  wildcat::FileRecord record;
  record.SetFileSize(0x01020304);
  record.SetFileName("README.TXT");
  record.SetPassword("JOHN");
  record.SetDate1(0x1122);
  record.SetTime1(0x33445566);
  record.SetDate2(0x7788);
  record.SetTime2(-1);
  record.SetUploader("VANDREL");
  record.SetDescription("A file");
  record.SetExtendedLength(0);
  record.SetFlags(wildcat::kPasswordFlag);
  record.SetAreaNumber(0xABCD);
  record.SetKeyword(1, "ZIP");
  record.SetKeyword(6, "LAST");
  const auto bytes = record.bytes();
  EXPECT_EQ(bytes[4], 0x04);
  EXPECT_EQ(bytes[7], 0x01);
  EXPECT_EQ(bytes[8], 10);
  EXPECT_EQ(bytes[9], 'R');
  EXPECT_EQ(bytes[21], 4);
  EXPECT_EQ(bytes[22], 'J');
  EXPECT_EQ(bytes[36], 0x22);
  EXPECT_EQ(bytes[37], 0x11);
  EXPECT_EQ(bytes[38], 0x66);
  EXPECT_EQ(bytes[41], 0x33);
  EXPECT_EQ(bytes[42], 0x88);
  EXPECT_EQ(bytes[44], 0xFF);
  EXPECT_EQ(bytes[47], 0xFF);
  EXPECT_EQ(bytes[48], 7);
  EXPECT_EQ(bytes[49], 'V');
  EXPECT_EQ(bytes[74], 6);
  EXPECT_EQ(bytes[137], 8);
  EXPECT_EQ(bytes[138], 0);
  EXPECT_EQ(bytes[143], 0xCD);
  EXPECT_EQ(bytes[144], 0xAB);
  EXPECT_EQ(bytes[145], 3);
  EXPECT_EQ(bytes[146], 'Z');
  EXPECT_EQ(bytes[200], 4);
  EXPECT_EQ(bytes[201], 'L');
  EXPECT_EQ(record.StoredLength(), 291u);
  EXPECT_EQ(record.Keyword(6), "LAST");
}

TEST(WildcatFileRecord, StringsAreCutToTheirFieldAndLeaveNoStaleBytes) {
  wildcat::FileRecord record;
  record.SetDescription(std::string(70, 'D'));
  EXPECT_EQ(record.Description().size(), 60u);
  EXPECT_EQ(record.bytes()[135], 0);  // the next field is untouched
  record.SetFileName("LONGERNAME.ZIP");
  EXPECT_EQ(record.FileName(), "LONGERNAME.Z");
  record.SetFileName("A");
  EXPECT_EQ(record.bytes()[10], 0);  // the old characters are zeroed
}

TEST(WildcatFileRecord, CorruptLengthBytesStayInsideTheirField) {
  wildcat::FileRecord record;
  record.bytes()[wildcat::kKeywordsOffset] = 200;  // length byte of keyword 1
  EXPECT_EQ(record.Keyword(1).size(), 10u);
  record.bytes()[wildcat::kExtendedLengthOffset] = 0xFF;
  record.bytes()[wildcat::kExtendedLengthOffset + 1] = 0xFF;
  EXPECT_EQ(record.StoredLength(), wildcat::kRecordBufferLength);
}

TEST(WildcatFileRecord, TableDefinitionHasSixKeys) {
  ASSERT_EQ(wildcat::kKeys.size(), 6u);
  const int lengths[] = {9, 11, 8, 10, 19, 8};
  const bool duplicates[] = {false, false, true, false, true, true};
  for (std::size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(wildcat::kKeys[i].length, lengths[i]) << i;
    EXPECT_EQ(wildcat::kKeys[i].duplicatesAllowed, duplicates[i]) << i;
  }
  EXPECT_EQ(wildcat::kPhysicalRecordLength, 297u);
}

TEST(UserRecord, FieldsLandAtTheirOffsets) {
  user::UserRecord record;
  record.SetUserName("JOHN SMITH");
  record.SetFileCount(0x0102);
  record.SetByteCount(0x03040506);
  const auto bytes = record.bytes();
  EXPECT_EQ(bytes[4], 10);
  EXPECT_EQ(bytes[5], 'J');
  EXPECT_EQ(bytes[30], 0x02);
  EXPECT_EQ(bytes[31], 0x01);
  EXPECT_EQ(bytes[32], 0x06);
  EXPECT_EQ(bytes[35], 0x03);
  EXPECT_EQ(record.Balance().data(), bytes.data() + 36);
  EXPECT_EQ(record.AmountCharged().data(), bytes.data() + 42);
  EXPECT_EQ(bytes.size(), 51u);
}

TEST(ReverseName, MovesTheLastWordToTheFront) {
  const struct {
    const char* name;
    const char* reversed;
  } cases[] = {
      {"JOHN SMITH", "SMITH JOHN"},
      {"JOHN Q SMITH", "SMITH JOHN Q"},
      {"SYSOP", "SYSOP"},
      {"", ""},
      {"TRAILING ", " TRAILING"},
      // Cut to 25 characters before the reversal: the last word is then "AB".
      {"FIRSTNAMEXX MIDDLENAME ABCDEFGH", "AB FIRSTNAMEXX MIDDLENAME"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(user::ReverseName(c.name), c.reversed) << c.name;
  }
}

// The key of a stored name is the key VDPOST looks the user of DOWNLOAD.DAT up by; as the sample
// accounts (examples/post/ACCOUNTS.VDS) have it, SMITH JOHN is found as JOHN SMITH.
TEST(AccountKey, IsThePackedStoredNameThatTheReversedNameFinds) {
  EXPECT_EQ(user::AccountKey("SMITH JOHN").str(),
            std::string("\xce\xda\x74\xa0\x0a\xaf\xa2\xe0", 8) + std::string(11, '\0'));
  EXPECT_EQ(user::AccountKey("smith john"), user::AccountKey(user::ReverseName("JOHN SMITH")));
  // Only the first 25 characters count.
  EXPECT_EQ(user::AccountKey(std::string(25, 'X') + "Y"), user::AccountKey(std::string(25, 'X')));
}

}  // namespace
}  // namespace common
