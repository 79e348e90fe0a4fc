/*
 * Pins down the 330-byte configuration record at byte level: the order and width of its fields,
 * its defaults, and how strings, words and reals are stored. Records come from Defaults, from
 * FromBytes or from writing single fields, and are read both through getters and through RawBytes,
 * because a getter alone would not show stale or misplaced bytes. A string field is one length
 * byte followed by its characters, so its capacity is its width less one.
 */
#include "common/config_record.h"

#include <gtest/gtest.h>

#include <vector>

namespace common {
namespace {

TEST(ConfigRecord, FieldsCoverTheRecordInOrderWithoutGaps) {
  // Holds the end of the field before. A gap, an overlap or a changed order makes the next offset
  // differ from it, and the last end must be the record size.
  std::size_t next = 0;
  for (const ConfigField& field : kConfigFields) {
    EXPECT_EQ(field.offset, next) << field.key;
    next = field.offset + field.width;
  }
  EXPECT_EQ(next, kConfigRecordSize);
}

TEST(ConfigRecord, DefaultsMatchTheBytesVdsetupWrites) {
  const ConfigRecord record = ConfigRecord::Defaults();
  const auto& bytes = record.RawBytes();
  EXPECT_EQ(bytes[0], 10);
  EXPECT_EQ(bytes[1], 0);
  // Words are stored low byte first: 0xE8 + 0x03 * 256 = 232 + 768.
  EXPECT_EQ(bytes[2], 0xE8);  // 1000
  EXPECT_EQ(bytes[3], 0x03);
  EXPECT_EQ(bytes[4], 22);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[5]), 22), "C:\\WC30\\BULL\\BULL1.BBS");
  EXPECT_EQ(bytes[27], 0);  // the unused tail of the field is zero
  const std::vector<std::uint8_t> reals(bytes.begin() + 106, bytes.begin() + 124);
  const std::vector<std::uint8_t> expected = {0x7F, 0, 0, 0,    0,    0,    0,    0,    0,
                                              0,    0, 0, 0x79, 0x71, 0x3D, 0x0A, 0xD7, 0x23};
  EXPECT_EQ(reals, expected);
  EXPECT_EQ(record.StartingBalance(), 0.25);
  EXPECT_EQ(record.AmountCredit(), 0.0);
  EXPECT_EQ(record.BulletinAnsi(), "C:\\WC30\\BULL\\BULL1.SCR");
  EXPECT_EQ(record.UserDatabase(), "C:\\WC30\\VD\\USERDAT");
  EXPECT_EQ(record.FileDatabase(), "C:\\WC30\\VD\\FILEDAT");
  EXPECT_EQ(record.BadKeyPath(), "C:\\WC30");
  EXPECT_EQ(record.ListPath(), "C:\\TEMP");
  EXPECT_EQ(record.UseRtsCts(), "Y");
  EXPECT_EQ(bytes[328], 1);
  EXPECT_EQ(bytes[329], 'Y');
}

TEST(ConfigRecord, AllZeroRecordIsValidAndEmpty) {
  const std::vector<std::uint8_t> zeros(kConfigRecordSize, 0);
  const ConfigRecord record = ConfigRecord::FromBytes(zeros);
  EXPECT_EQ(record.UserSecurity(), 0);
  EXPECT_EQ(record.CostPerKilobyte(), 0.0);
  for (const ConfigField& field : kConfigFields) {
    if (field.type == ConfigFieldType::kString) {
      EXPECT_EQ(record.String(field), "") << field.key;
    }
  }
}

TEST(ConfigRecord, OnlyTheFirst330BytesAreUsed) {
  std::vector<std::uint8_t> data(400, 0x41);
  // The length byte of the last string field. Left at 0x41 it would claim 65 characters in a field
  // that holds one.
  data[328] = 1;
  const ConfigRecord record = ConfigRecord::FromBytes(data);
  EXPECT_EQ(record.RawBytes().size(), kConfigRecordSize);
  EXPECT_EQ(record.UseRtsCts(), "A");
}

TEST(ConfigRecord, LengthByteAboveCapacityStaysInsideTheField) {
  std::vector<std::uint8_t> data(kConfigRecordSize, 'x');
  data[kBadKeyPath.offset] = 200;  // capacity 50; the next field starts with 'x' as well
  data[kListPath.offset] = 3;
  // Taken at its word, this length would run 254 bytes past the end of the record.
  data[kUseRtsCts.offset] = 255;  // capacity 1, last byte of the record
  const ConfigRecord record = ConfigRecord::FromBytes(data);
  EXPECT_EQ(record.BadKeyPath(), std::string(50, 'x'));
  EXPECT_EQ(record.ListPath(), "xxx");
  EXPECT_EQ(record.UseRtsCts(), "x");
}

TEST(ConfigRecord, WritingAStringCutsItAndClearsTheRestOfTheField) {
  ConfigRecord record = ConfigRecord::Defaults();
  record.SetString(kBulletinAscii, std::string(80, 'B'));
  EXPECT_EQ(record.BulletinAscii(), std::string(50, 'B'));
  EXPECT_EQ(record.BulletinAnsi(), "C:\\WC30\\BULL\\BULL1.SCR");  // the neighbour is untouched
  record.SetString(kBulletinAscii, "X");
  EXPECT_EQ(record.RawBytes()[kBulletinAscii.offset], 1);
  // Byte 0 holds the length and byte 1 the X; the 49 bytes after them still held B from the longer
  // write and must be cleared.
  for (std::size_t i = 2; i < kBulletinAscii.width; ++i) {
    EXPECT_EQ(record.RawBytes()[kBulletinAscii.offset + i], 0);
  }
  record.SetString(kUseRtsCts, "NO");
  EXPECT_EQ(record.UseRtsCts(), "N");
}

TEST(ConfigRecord, NumbersRoundTripThroughTheirFields) {
  ConfigRecord record;
  record.SetWord(kSysopSecurity, 9999);
  record.SetReal(kCostPerKilobyte, 0.005);
  record.SetReal(kAmountCredit, 12.5);
  EXPECT_EQ(record.SysopSecurity(), 9999);
  // 0.005 has no exact binary form, so its stored bytes are compared with those of the default;
  // 12.5 is exact and can be compared as a number.
  EXPECT_EQ(record.RealBytes(kCostPerKilobyte),
            ConfigRecord::Defaults().RealBytes(kCostPerKilobyte));
  EXPECT_EQ(record.AmountCredit(), 12.5);
  EXPECT_EQ(ConfigRecord::FromBytes(record.RawBytes()).RawBytes(), record.RawBytes());
}

}  // namespace
}  // namespace common
