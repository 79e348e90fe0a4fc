#include <gtest/gtest.h>

#include <string>

#include "isam/keys.h"

namespace {

using isam::KeyString;

std::string Hex(const KeyString& key) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string text;
  for (std::size_t i = 0; i < key.size(); ++i) {
    text.push_back(kDigits[key[i] >> 4]);
    text.push_back(kDigits[key[i] & 15]);
  }
  return text;
}

TEST(KeyEncodings, IntAndLongKeysAreBigEndianAndSignOrdered) {
  EXPECT_EQ(Hex(isam::IntKey(1)), "0001");
  EXPECT_EQ(Hex(isam::IntKey(256)), "0100");
  EXPECT_EQ(Hex(isam::IntKey(65535)), "FFFF");
  EXPECT_EQ(Hex(isam::LongKey(0)), "80000000");
  EXPECT_EQ(Hex(isam::LongKey(-1)), "7FFFFFFF");
  EXPECT_EQ(Hex(isam::LongKey(1)), "80000001");
  EXPECT_LT(isam::CompareKeys(isam::LongKey(-1), isam::LongKey(0)), 0);
  EXPECT_LT(isam::CompareKeys(isam::LongKey(0), isam::LongKey(1)), 0);
  EXPECT_LT(isam::CompareKeys(isam::LongKey(-2147483647 - 1), isam::LongKey(2147483647)), 0);
}

TEST(KeyEncodings, PackKeyCases) {
  struct Case {
    std::string text;
    int length;
    std::string hex;
  };
  const Case cases[] = {
      {"", 9, "000000000000000000"},
      {"abc", 9, "8628C0000000000000"},
      {"ABC", 9, "8628C0000000000000"},
      {"ABC   ", 9, "8628C0000000000000"},
      {"AB", 1, "86"},    // 100001 then the first two bits of 100010
      {"\x80", 1, "00"},  // codes from 0x80 up pack as a space
      {"`{~", 3, "000000"},
      {"AB", 2, "8620"},                          // the last four bits are padding
      {"XYZ", 2, "E39E"},                         // the third character's last two bits are lost
      {"ABCDEFGHIJ", 8, "8628E49669E8A6A0"},      // a keyword: ten characters in 60 of 64 bits
      {"F0000001.ZIP", 9, "9904104104113BAA70"},  // a file name fills its nine bytes
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Hex(isam::PackKey(c.text, static_cast<std::uint8_t>(c.length))), c.hex) << c.text;
  }
}

TEST(KeyEncodings, PackKeyKeepsExactlyTheFirstBits) {
  // 12 characters fill 72 bits; a 13th is lost.
  EXPECT_EQ(isam::PackKey("ABCDEFGH.ZIP", 9), isam::PackKey("ABCDEFGH.ZIPX", 9));
  EXPECT_NE(isam::PackKey("ABCDEFGH.ZIP", 9), isam::PackKey("ABCDEFGH.ZIQ", 9));
  // 25 characters in 19 bytes: 150 bits and 2 zero bits.
  const std::string name = "ABCDEFGHIJKLMNOPQRSTUVWXY";
  const KeyString key = isam::PackKey(name, 19);
  EXPECT_EQ(key.size(), 19);
  EXPECT_EQ(key[18] & 3, 0);
  EXPECT_EQ(isam::UnpackKey(key).substr(0, 25), name);
  EXPECT_NE(isam::PackKey(name, 19), isam::PackKey("ABCDEFGHIJKLMNOPQRSTUVWXZ", 19));
  // Lengths beyond a key string's 30 bytes are cut.
  EXPECT_EQ(isam::PackKey("A", 200).size(), 30);
}

TEST(KeyEncodings, PackedOrderIsCaseInsensitiveTextOrder) {
  EXPECT_LT(isam::CompareKeys(isam::PackKey("ab", 9), isam::PackKey("AC", 9)), 0);
  EXPECT_LT(isam::CompareKeys(isam::PackKey("A B", 9), isam::PackKey("A!", 9)), 0);
  EXPECT_LT(isam::CompareKeys(isam::PackKey("Z", 9), isam::PackKey("_", 9)), 0);
}

TEST(KeyEncodings, UnpackKey) {
  EXPECT_EQ(isam::UnpackKey(isam::PackKey("abc", 9)), "ABC         ");
  EXPECT_EQ(isam::UnpackKey(isam::PackKey("AB", 1)), "A");
  EXPECT_EQ(isam::UnpackKey(KeyString()), "");
  EXPECT_EQ(isam::UnpackKey(isam::PackKey("FILE_1.ZIP", 8)).size(), 10u);
}

TEST(KeyStrings, OrderIsUnsignedBytesShorterFirst) {
  EXPECT_LT(isam::CompareKeys("AB", "ABC"), 0);
  EXPECT_LT(isam::CompareKeys("", KeyString(std::string_view("\0", 1))), 0);
  EXPECT_GT(isam::CompareKeys("\xFF", "\x7F"), 0);
  EXPECT_EQ(KeyString(std::string(40, 'x')).size(), 30);
}

}  // namespace
