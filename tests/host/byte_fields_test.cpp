// The byte access of the file formats: little-endian order, signed and unsigned longs, strings
// held to their field, and no access ever outside the buffer.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "host/byte_fields.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(ByteFields, IntegersAreLittleEndianAtTheirOffset) {
  Bytes bytes(8, 0xEE);
  host::PutWord(bytes, 1, 0x1234);
  host::PutLong(bytes, 3, -2);
  EXPECT_EQ(bytes, (Bytes{0xEE, 0x34, 0x12, 0xFE, 0xFF, 0xFF, 0xFF, 0xEE}));
  EXPECT_EQ(host::GetWord(bytes, 1), 0x1234);
  EXPECT_EQ(host::GetLong(bytes, 3), -2);
  EXPECT_EQ(host::GetUnsignedLong(bytes, 3), 0xFFFFFFFEu);
  host::PutUnsignedLong(bytes, 4, 0x80000000u);
  EXPECT_EQ(host::GetLong(bytes, 4), INT32_MIN);
}

TEST(ByteFields, StringsKeepToTheirField) {
  Bytes bytes(8, 0xEE);
  host::PutString(bytes, 1, 4, "ABCDEF");  // cut to the capacity
  EXPECT_EQ(bytes, (Bytes{0xEE, 4, 'A', 'B', 'C', 'D', 0xEE, 0xEE}));
  host::PutString(bytes, 1, 4, "X");  // the rest of the field zeroed
  EXPECT_EQ(bytes, (Bytes{0xEE, 1, 'X', 0, 0, 0, 0xEE, 0xEE}));
  bytes[1] = 200;  // a length byte beyond the field reads as the capacity
  EXPECT_EQ(host::GetString(bytes, 1, 4), std::string("X\0\0\0", 4));
  // ... and never beyond the buffer, whatever the capacity claims.
  bytes[5] = 9;
  EXPECT_EQ(host::GetString(bytes, 5, 50), "\xEE\xEE");
}

TEST(ByteFields, LayoutsAreCheckedForGaps) {
  constexpr std::array whole = {host::ByteField{0, 4}, host::ByteField{4, 1}};
  constexpr std::array gap = {host::ByteField{0, 4}, host::ByteField{5, 1}};
  constexpr std::array late = {host::ByteField{1, 4}};
  static_assert(host::FieldsAreContiguous(whole) && host::LayoutSize(whole) == 5);
  static_assert(!host::FieldsAreContiguous(gap) && !host::FieldsAreContiguous(late));
}

// A field past the buffer's end is a caller's slip: a debug build stops, a release build reads 0
// and writes nothing.
TEST(ByteFieldsDeathTest, FieldsOutsideTheBufferAreNeverTouched) {
  std::array<std::uint8_t, 6> buffer{1, 2, 3, 4, 5, 6};
  const host::ByteSpan first = host::ByteSpan(buffer).first(3);
  EXPECT_DEBUG_DEATH(EXPECT_EQ(host::GetLong(first, 0), 0), "outside");
  EXPECT_DEBUG_DEATH(EXPECT_EQ(host::GetWord(first, 2), 0), "outside");
  EXPECT_DEBUG_DEATH(host::PutLong(first, 1, -1), "outside");
  EXPECT_DEBUG_DEATH(host::PutString(first, 0, 3, "ABC"), "outside");
  EXPECT_DEBUG_DEATH(EXPECT_EQ(host::GetString(first, 3, 1), ""), "outside");
  EXPECT_EQ(buffer, (std::array<std::uint8_t, 6>{1, 2, 3, 4, 5, 6}));
}

}  // namespace
