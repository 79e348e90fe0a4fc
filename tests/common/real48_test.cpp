#include "common/real48.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace common {
namespace {

struct KnownReal {
  Real48Bytes bytes;
  double value;
};

// Values whose stored form is known from files the DOS programs wrote.
TEST(Real48, KnownBytesDecodeAndEncodeBothWays) {
  const KnownReal cases[] = {
      {{0x7F, 0x00, 0x00, 0x00, 0x00, 0x00}, 0.25}, {{0x81, 0x00, 0x00, 0x00, 0x00, 0x00}, 1.0},
      {{0x81, 0x00, 0x00, 0x00, 0x00, 0x80}, -1.0}, {{0x83, 0x00, 0x00, 0x00, 0x00, 0x20}, 5.0},
      {{0x80, 0x00, 0x00, 0x00, 0x00, 0x00}, 0.5},  {{0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, 0.0},
  };
  for (const KnownReal& known : cases) {
    EXPECT_EQ(DecodeReal48(known.bytes), known.value);
    EXPECT_EQ(EncodeReal48(known.value), known.bytes) << known.value;
  }
}

TEST(Real48, CostPerKilobyteDefaultIsNearestToFiveThousandths) {
  const Real48Bytes stored = {0x79, 0x71, 0x3D, 0x0A, 0xD7, 0x23};
  EXPECT_NEAR(DecodeReal48(stored), 0.005, std::ldexp(1.0, -47));
  EXPECT_EQ(EncodeReal48(0.005), stored);  // round to nearest: the last byte is 71, not 70
  // The exact value: (1 + 0x23D70A3D71 / 2^39) * 2^-8.
  EXPECT_EQ(DecodeReal48(stored), std::ldexp(double((1ull << 39) | 0x23D70A3D71ull), -8 - 39));
}

TEST(Real48, ExponentZeroReadsZeroWhateverTheFraction) {
  EXPECT_EQ(DecodeReal48(Real48Bytes{0x00, 0xFF, 0x12, 0x34, 0x56, 0xFF}), 0.0);
}

TEST(Real48, EveryFormatValueSurvivesARoundTrip) {
  // A spread of bit patterns across exponents, signs and fractions.
  std::uint64_t state = 0x9E3779B97F4A7C15ull;
  for (int i = 0; i < 2000; ++i) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    Real48Bytes bytes{};
    for (int b = 0; b < kReal48Size; ++b) bytes[b] = static_cast<std::uint8_t>(state >> (8 * b));
    if (bytes[0] == 0) bytes[0] = 1;
    EXPECT_EQ(EncodeReal48(DecodeReal48(bytes)), bytes);
  }
}

TEST(Real48, EncodingRoundsToNearestWithTiesToEven) {
  const double one = 1.0;
  const double ulp = std::ldexp(1.0, -39);
  // Just below half an ulp rounds down, just above rounds up, exactly half goes to even.
  EXPECT_EQ(EncodeReal48(one + ulp * 0.49), EncodeReal48(one));
  EXPECT_EQ(EncodeReal48(one + ulp * 0.51), EncodeReal48(one + ulp));
  EXPECT_EQ(EncodeReal48(one + ulp * 0.5), EncodeReal48(one));
  EXPECT_EQ(EncodeReal48(one + ulp * 1.5), EncodeReal48(one + 2 * ulp));
  // A carry out of the fraction moves to the next exponent.
  EXPECT_EQ(EncodeReal48(2.0 - ulp / 4), EncodeReal48(2.0));
}

TEST(Real48, OutOfRangeValuesAreHeldToTheFormat) {
  EXPECT_EQ(EncodeReal48(-0.0), Real48Bytes{});
  EXPECT_EQ(EncodeReal48(std::nan("")), Real48Bytes{});
  EXPECT_EQ(EncodeReal48(1e-45), Real48Bytes{});
  const Real48Bytes largest = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F};
  EXPECT_EQ(EncodeReal48(1e300), largest);
  EXPECT_EQ(EncodeReal48(INFINITY), largest);
  EXPECT_EQ(EncodeReal48(-1e300)[5], 0xFF);
  EXPECT_EQ(EncodeReal48(std::ldexp(1.0, -128)), (Real48Bytes{0x01, 0, 0, 0, 0, 0}));
}

TEST(Real48, DecimalIsTheShortestThatReadsBackAlike) {
  struct Case {
    double value;
    const char* text;
  } cases[] = {
      {0.0, "0"},         {0.25, "0.25"},      {1.5, "1.5"},       {-2.25, "-2.25"},
      {3.75, "3.75"},     {0.4, "0.4"},        {0.005, "0.005"},   {1234567.0, "1234567"},
      {1e6, "1000000"},   {1e-7, "0.0000001"}, {2.5e-8, "2.5e-8"}, {1e21, "1e+21"},
      {123.45, "123.45"}, {-0.01, "-0.01"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Real48ToDecimal(EncodeReal48(c.value).data()), c.text) << c.value;
  }
  // The default cost per kilobyte as VDSETUP stores it, and a zero exponent with stray bytes.
  EXPECT_EQ(Real48ToDecimal(Real48Bytes{0x79, 0x71, 0x3D, 0x0A, 0xD7, 0x23}.data()), "0.005");
  EXPECT_EQ(Real48ToDecimal(Real48Bytes{0x00, 0x12, 0x34, 0x56, 0x78, 0x9A}.data()), "0");
}

TEST(Real48, EveryDecimalReadsBackToItsBytes) {
  // A fixed sweep over exponents, fractions and signs, and the extremes of the format.
  std::uint64_t state = 0x9E3779B97F4A7C15u;
  std::vector<Real48Bytes> samples = {{0x01, 0, 0, 0, 0, 0},
                                      {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F},
                                      {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}};
  for (int i = 0; i < 20000; ++i) {
    state = state * 6364136223846793005u + 1442695040888963407u;
    Real48Bytes bytes{};
    for (int b = 0; b < kReal48Size; ++b)
      bytes[b] = static_cast<std::uint8_t>(state >> (8 * b + 8));
    if (bytes[0] == 0) bytes[0] = 1;
    samples.push_back(bytes);
  }
  for (const Real48Bytes& bytes : samples) {
    const std::string text = Real48ToDecimal(bytes.data());
    EXPECT_EQ(EncodeReal48(std::strtod(text.c_str(), nullptr)), bytes) << text;
  }
}

}  // namespace
}  // namespace common
