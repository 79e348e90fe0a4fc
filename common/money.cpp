#include "common/money.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "common/real48.h"

namespace common {
namespace {

// The largest magnitude of the 6-byte real: (2 - 2^-39) x 2^126.
const double kLargestReal48 = std::ldexp(2.0 - std::ldexp(1.0, -39), 126);

}  // namespace

std::string MoneyText(double value) {
  char buffer[64];
  // A 6-byte real is at most about 1.7e38: 39 digits, the point and 4 decimals fit.
  const int length = std::snprintf(buffer, sizeof buffer, "%.4f", value);
  std::string text(buffer, length > 0 ? static_cast<std::size_t>(length) : 0);
  const std::size_t point = text.find('.');
  if (point == std::string::npos) return text;
  while (text.size() > point + 3 && text.back() == '0') text.pop_back();
  // Rounding took a small negative amount to zero: no "-0.00".
  if (text == "-0.00") return "0.00";
  return text;
}

std::string MoneyText(const std::uint8_t* bytes) { return MoneyText(DecodeReal48(bytes)); }

std::optional<double> ParseMoney(std::string_view text) {
  std::string_view digits = text;
  bool negative = false;
  if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
    negative = digits.front() == '-';
    digits.remove_prefix(1);
  }
  const std::size_t point = digits.find('.');
  const std::string_view whole = digits.substr(0, point);
  const std::string_view fraction =
      point == std::string_view::npos ? std::string_view() : digits.substr(point + 1);
  const auto allDigits = [](std::string_view part) {
    return part.find_first_not_of("0123456789") == std::string_view::npos;
  };
  if (whole.empty() && fraction.empty()) return std::nullopt;
  if (!allDigits(whole) || !allDigits(fraction)) return std::nullopt;
  double value = 0;
  const std::from_chars_result read =
      std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (read.ec != std::errc() || read.ptr != digits.data() + digits.size()) {
    // from_chars takes neither ".5" nor "7." in every library: read them with a zero added.
    const std::string padded = "0" + std::string(digits) + (fraction.empty() ? "0" : "");
    const std::from_chars_result again =
        std::from_chars(padded.data(), padded.data() + padded.size(), value);
    if (again.ec != std::errc() || again.ptr != padded.data() + padded.size()) return std::nullopt;
  }
  if (!std::isfinite(value) || value > kLargestReal48) return std::nullopt;
  return negative ? -value : value;
}

}  // namespace common
