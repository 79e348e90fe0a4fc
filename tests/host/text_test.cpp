/*
 * Pins upper-casing of single code page bytes and strict parsing of signed 32-bit numbers.
 */
#include "host/text.h"

#include <gtest/gtest.h>

namespace {

TEST(UpperCaseTest, LettersAndCodePageAccents) {
  EXPECT_EQ(host::UpperCase("abc xyz 09-_"), "ABC XYZ 09-_");
  EXPECT_EQ(host::UpperChar(0x81), 0x9A);
  EXPECT_EQ(host::UpperChar(0x87), 0x80);
  EXPECT_EQ(host::UpperChar(0xA4), 0xA5);
  EXPECT_EQ(host::UpperChar(0xE1), 0xE1);  // sharp s has no upper-case form
  // '{' comes right after 'z', so it catches a letter range one too wide.
  EXPECT_EQ(host::UpperChar('{'), '{');
}

TEST(ParseWholeNumberTest, Cases) {
  // Leading spaces are skipped, but anything after the digits, even a space, rejects the text.
  // Decimals must fit the signed range, while $ hex may fill all 32 bits, so $FFFFFFFF wraps to -1
  // and $100000000 is refused.
  struct Case {
    const char* text;
    std::optional<std::int32_t> value;
  } cases[] = {
      {"3", 3},
      {"  42", 42},
      {"+7", 7},
      {"-12", -12},
      {"$1F", 31},
      {"$ff", 255},
      {"-$10", -16},
      {"300", 300},
      {"", {}},
      {" ", {}},
      {"3 ", {}},
      {"X3", {}},
      {"3X", {}},
      {"+", {}},
      {"$", {}},
      {"1.5", {}},
      {"2147483647", 2147483647},
      {"-2147483648", -2147483647 - 1},
      {"2147483648", {}},
      {"$FFFFFFFF", -1},
      {"$100000000", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(host::ParseWholeNumber(c.text), c.value) << '"' << c.text << '"';
  }
}

}  // namespace
