/*
 * Pins the byte layout of the 154-byte record, the cutting of long strings and the index keys.
 * Offsets are checked singly as well as by round trip, since a mistake made alike in both
 * directions would survive the round trip.
 */
#include "common/vd_file_record.h"

#include <gtest/gtest.h>

namespace common {
namespace {

TEST(VdFileRecord, EncodesEveryFieldAtItsOffset) {
  VdFileRecord record;
  record.fileSize = 0x01020304;
  record.fileName = "GAME.ZIP";
  record.fileDate = 33982;
  record.secondDate = 33983;
  record.description = "A game";
  record.areaNumber = 0x0102;
  record.keywords = {"GAME", "", "", "", "", "ZIP"};
  VdFileRecordBytes bytes = EncodeVdFileRecord(record);
  EXPECT_EQ(bytes.size(), 154u);
  EXPECT_EQ(bytes[0], 0);
  EXPECT_EQ(bytes[4], 0x04);
  EXPECT_EQ(bytes[7], 0x01);
  EXPECT_EQ(bytes[8], 8);
  EXPECT_EQ(std::string(bytes.begin() + 9, bytes.begin() + 17), "GAME.ZIP");
  EXPECT_EQ(bytes[17], 0);
  // Numbers stand low byte first: 33982 is 0x84BE, so byte 21 holds 0xBE and byte 22 holds 0x84.
  EXPECT_EQ(bytes[21] | (bytes[22] << 8), 33982);
  EXPECT_EQ(bytes[23] | (bytes[24] << 8), 33983);
  EXPECT_EQ(bytes[25], 6);
  EXPECT_EQ(bytes[86], 0x02);
  EXPECT_EQ(bytes[87], 0x01);
  EXPECT_EQ(bytes[88], 4);
  EXPECT_EQ(bytes[99], 0);
  // A keyword takes 11 bytes, a length and ten characters, so the sixth starts at 88 + 55 = 143
  // and ends at 153, the last byte.
  EXPECT_EQ(bytes[88 + 5 * 11], 3);
  EXPECT_EQ(bytes[153], 0);
  EXPECT_EQ(DecodeVdFileRecord(bytes), record);
}

TEST(VdFileRecord, OverlongStringsAreCutBothWays) {
  VdFileRecord record;
  record.fileName = "ABCDEFGHIJKLMNOP";
  record.description = std::string(70, 'd');
  record.keywords[0] = "ABCDEFGHIJKL";
  VdFileRecord back = DecodeVdFileRecord(EncodeVdFileRecord(record));
  EXPECT_EQ(back.fileName, "ABCDEFGHIJKL");
  EXPECT_EQ(back.description, std::string(60, 'd'));
  EXPECT_EQ(back.keywords[0], "ABCDEFGHIJ");

  // A length byte beyond its field never reads past it.
  VdFileRecordBytes bytes{};
  bytes[8] = 200;
  bytes[25] = 255;
  bytes[88 + 5 * 11] = 99;
  VdFileRecord odd = DecodeVdFileRecord(bytes);
  EXPECT_EQ(odd.fileName.size(), 12u);
  EXPECT_EQ(odd.description.size(), 60u);
  EXPECT_EQ(odd.keywords[5].size(), 10u);
}

TEST(VdFileRecord, Keys) {
  // Upper-cased characters less 32 give six bits each: A, B, C are 33, 34, 35, packed as 86 28 C0.
  // The explicit length keeps the zero bytes in the expected string.
  EXPECT_EQ(VdFileNameKey("abc").str(), std::string("\x86\x28\xC0\0\0\0\0\0\0", 9));
  EXPECT_EQ(VdFileNameKey("game.zip"), VdFileNameKey("GAME.ZIP"));
  EXPECT_EQ(VdFileNameKey("ABCDEFGHIJKL"), VdFileNameKey("ABCDEFGHIJKLM"));
  // High byte first, unlike the record, so that keys compared as bytes sort by area, then date.
  EXPECT_EQ(VdFileAreaDateKey(0x0102, 0x0304).str(), "\x01\x02\x03\x04");
  EXPECT_EQ(VdFileDateKey(65535).str(), "\xFF\xFF");
  EXPECT_EQ(VdFileKeywordKey("").str(), std::string(8, '\0'));
  EXPECT_EQ(VdFileKeywordKey("~~~"), VdFileKeywordKey(""));
  EXPECT_EQ(VdFileKeywordKey("COMMUNICAT").size(), 8);
  EXPECT_EQ(VdFileKeywordKey("COMMUNICATIONS"), VdFileKeywordKey("COMMUNICAT"));
}

}  // namespace
}  // namespace common
