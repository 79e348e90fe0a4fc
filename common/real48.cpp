#include "common/real48.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace common {
namespace {

constexpr int kExponentBias = 129;
constexpr int kFractionBits = 39;
constexpr std::uint64_t kFractionMask = (std::uint64_t{1} << kFractionBits) - 1;
constexpr std::uint8_t kSignBit = 0x80;

void StoreParts(bool negative, int exponent, std::uint64_t fraction, std::uint8_t* bytes) {
  bytes[0] = static_cast<std::uint8_t>(exponent);
  for (int i = 1; i < kReal48Size; ++i) {
    bytes[i] = static_cast<std::uint8_t>(fraction & 0xFF);
    fraction >>= 8;
  }
  if (negative) bytes[5] |= kSignBit;
}

// Digits "d.ddd" and a decimal exponent, as scientific notation gives them, written out: without
// an exponent when it lies in -7..20, else as d.ddde+XX.
std::string Positional(bool negative, std::string digits, int exponent) {
  std::string text = negative ? "-" : "";
  if (exponent < -7 || exponent > 20) {
    text += digits.substr(0, 1);
    if (digits.size() > 1) text += "." + digits.substr(1);
    text += exponent < 0 ? "e-" : "e+";
    text += std::to_string(std::abs(exponent));
    return text;
  }
  if (exponent < 0) {
    return text + "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
  }
  const auto whole = static_cast<std::size_t>(exponent) + 1;
  if (digits.size() <= whole) return text + digits + std::string(whole - digits.size(), '0');
  return text + digits.substr(0, whole) + "." + digits.substr(whole);
}

}  // namespace

double DecodeReal48(const std::uint8_t* bytes) {
  const int exponent = bytes[0];
  if (exponent == 0) return 0.0;
  std::uint64_t fraction = bytes[5] & 0x7F;
  for (int i = 4; i >= 1; --i) fraction = (fraction << 8) | bytes[i];
  // 40 significant bits fit a double's 53, so the value is exact.
  const double mantissa = static_cast<double>((std::uint64_t{1} << kFractionBits) | fraction);
  const double magnitude = std::ldexp(mantissa, exponent - kExponentBias - kFractionBits);
  return (bytes[5] & kSignBit) != 0 ? -magnitude : magnitude;
}

void EncodeReal48(double value, std::uint8_t* bytes) {
  for (int i = 0; i < kReal48Size; ++i) bytes[i] = 0;
  if (std::isnan(value) || value == 0.0) return;
  const bool negative = std::signbit(value);
  double magnitude = std::fabs(value);
  if (std::isinf(magnitude)) {
    StoreParts(negative, 255, kFractionMask, bytes);
    return;
  }
  int binaryExponent = 0;
  // magnitude = normalised * 2^binaryExponent with normalised in [0.5, 1).
  const double normalised = std::frexp(magnitude, &binaryExponent);
  int exponent = binaryExponent - 1 + kExponentBias;  // 1.f x 2^(binaryExponent - 1)
  // The 40 significant bits as an integer; the scaling is exact, the rounding is to nearest even.
  double significand = std::nearbyint(std::ldexp(normalised, kFractionBits + 1));
  if (significand >= std::ldexp(1.0, kFractionBits + 1)) {  // rounding carried into a new bit
    significand = std::ldexp(significand, -1);
    ++exponent;
  }
  if (exponent > 255) {
    StoreParts(negative, 255, kFractionMask, bytes);
    return;
  }
  if (exponent < 1) {
    // Below the smallest normal value: round to the nearer of 0 and the smallest value.
    const double smallest = std::ldexp(1.0, 1 - kExponentBias);
    if (magnitude >= smallest / 2) StoreParts(negative, 1, 0, bytes);
    return;
  }
  const auto fraction = static_cast<std::uint64_t>(significand) & kFractionMask;
  StoreParts(negative, exponent, fraction, bytes);
}

std::string Real48ToDecimal(const std::uint8_t* bytes) {
  const double value = DecodeReal48(bytes);
  if (value == 0.0) return "0";
  const double magnitude = std::fabs(value);
  const Real48Bytes stored = EncodeReal48(magnitude);
  char buffer[64];
  std::to_chars_result written{};
  // 17 significant digits give back every double exactly, so the search ends by 16 at the latest.
  for (int decimals = 0; decimals <= 16; ++decimals) {
    written = std::to_chars(buffer, buffer + sizeof buffer, magnitude,
                            std::chars_format::scientific, decimals);
    double parsed = 0;
    const std::from_chars_result read = std::from_chars(buffer, written.ptr, parsed);
    if (read.ec == std::errc() && EncodeReal48(parsed) == stored) break;
  }
  const std::string scientific(buffer, written.ptr);  // "d.ddde-XX", or "de+XX"
  const std::size_t e = scientific.find('e');
  std::string digits = scientific.substr(0, 1) + (e > 1 ? scientific.substr(2, e - 2) : "");
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  return Positional(value < 0, digits, std::stoi(scientific.substr(e + 1)));
}

Real48Bytes EncodeReal48(double value) {
  Real48Bytes bytes{};
  EncodeReal48(value, bytes.data());
  return bytes;
}

}  // namespace common
