// Money as people read it (4 decimals at most, 2 at least) and as they type it.
#include "common/money.h"

#include <gtest/gtest.h>

#include <cmath>

#include "common/real48.h"

namespace common {
namespace {

// The table holds doubles, but MoneyText reads six stored bytes, so each value is encoded first.
// 0.00004 rounds to nothing at four decimals, and its negative must then lose the minus sign too.
// 0.1 + 0.2 shows that zeros are trimmed only down to two decimals.
TEST(MoneyText, RoundsToFourDecimalsAndKeepsTwo) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {2.485, "2.485"},      {1.78, "1.78"},      {4, "4.00"},        {0, "0.00"},
      {0.005, "0.005"},      {0.00004, "0.00"},   {-0.00004, "0.00"}, {-1.5, "-1.50"},
      {12.34567, "12.3457"}, {0.1 + 0.2, "0.30"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MoneyText(EncodeReal48(c.value).data()), c.text) << c.value;
  }
}

TEST(MoneyText, ARecreditedBalanceReadsAsItsDecimal) {
  // 1.50 + 0.28 as a 6-byte real is 1.77999999999974...: it shows as 1.78.
  Real48Bytes balance = EncodeReal48(1.5);
  EncodeReal48(DecodeReal48(balance) + DecodeReal48(EncodeReal48(0.28)), balance.data());
  // Keeps the case meaningful: if the sum landed exactly on 1.78, the next check would say nothing
  // about rounding.
  EXPECT_NE(DecodeReal48(balance), 1.78);
  EXPECT_EQ(MoneyText(balance.data()), "1.78");
}

TEST(ParseMoney, DecimalsOnly) {
  EXPECT_EQ(ParseMoney("2.485"), 2.485);
  EXPECT_EQ(ParseMoney("-0.25"), -0.25);
  EXPECT_EQ(ParseMoney("+3"), 3.0);
  EXPECT_EQ(ParseMoney(".5"), 0.5);
  EXPECT_EQ(ParseMoney("7."), 7.0);
  // The last string is digits only, so it is refused for its size: the largest 6-byte real is just
  // under 2^127, about 1.7e38.
  for (const char* wrong : {"", "-", ".", "1,5", "1e3", "0x10", " 1", "1 ", "1.2.3", "inf", "nan",
                            "--1", "1e39", "1000000000000000000000000000000000000000"}) {
    EXPECT_FALSE(ParseMoney(wrong).has_value()) << wrong;
  }
}

}  // namespace
}  // namespace common
