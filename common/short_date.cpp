/*
 * Reads date text in stages, shape first, then digits, then calendar, because each stage relies on
 * the one before: the fixed offsets need the length, and the month's day count needs a valid month
 * and a full year.
 */
#include "common/short_date.h"

#include "host/clock.h"

namespace common {
namespace {

constexpr std::int32_t kTwoDigitYearPivot = 80;

std::optional<std::int32_t> TwoDigits(std::string_view text) {
  if (text.size() != 2 || text[0] < '0' || text[0] > '9' || text[1] < '0' || text[1] > '9') {
    return std::nullopt;
  }
  return (text[0] - '0') * 10 + (text[1] - '0');
}

}  // namespace

std::int32_t FullYear(std::int32_t year) {
  if (year < 0 || year >= 100) return year;
  return year < kTwoDigitYearPivot ? 2000 + year : 1900 + year;
}

std::optional<std::uint16_t> ParseShortDate(std::string_view text) {
  if (text.size() != 8) return std::nullopt;
  const auto separator = [](char c) { return c == '/' || c == '-'; };
  if (!separator(text[2]) || !separator(text[5])) return std::nullopt;
  const std::optional<std::int32_t> month = TwoDigits(text.substr(0, 2));
  const std::optional<std::int32_t> day = TwoDigits(text.substr(3, 2));
  const std::optional<std::int32_t> twoDigitYear = TwoDigits(text.substr(6, 2));
  if (!month || !day || !twoDigitYear || *month < 1 || *month > 12) return std::nullopt;
  const std::int32_t year = FullYear(*twoDigitYear);
  // Two digits expand to 1980 to 2079, so only the upper bound can reject here: 01/01/79 becomes
  // 2079 and yields nothing.
  if (year < host::kFirstDayNumberYear || year > host::kLastDayNumberYear) return std::nullopt;
  // 02/29/81 ends here, as February 1981 has 28 days.
  if (*day < 1 || *day > host::DaysInMonth(year, *month)) return std::nullopt;
  return host::DayNumber(year, *month, *day);
}

}  // namespace common
