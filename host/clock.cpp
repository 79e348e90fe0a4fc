/*
 * Reads the wall clock, or a fixed time that tests set, and converts between calendar dates,
 * 16-bit day numbers and times of day. Date conversion goes through a signed day count from 1970,
 * rebased to 1900 for day numbers. The midnight-based values without a time argument, BIOS ticks
 * among them, come through Now and so follow a fixed time; delays and the monotonic clock go
 * straight to the environment and ignore it.
 */
#include "host/clock.h"

#include <time.h>

#include "host/env.h"
#include "host/runtime.h"

namespace host {
namespace {

constexpr std::int32_t kMillisecondsPerDay = 24 * 60 * 60 * 1000;

std::optional<LocalTime>& TestClock() {
  static std::optional<LocalTime> fixed;
  return fixed;
}

// Days from 1 January 1970 for a proleptic Gregorian date.
std::int64_t DaysFromCivil(std::int64_t year, unsigned month, unsigned day) {
  // The year is counted from March, so the leap day comes last and January and February belong to
  // the year before. For 1 January 1900 this gives year 1899, era 4, year of era 299, day of year
  // 306 and day of era 109513, hence 4 * 146097 + 109513 - 719468 = -25567.
  year -= month <= 2;
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const unsigned yearOfEra = static_cast<unsigned>(year - era * 400);
  const unsigned dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + static_cast<std::int64_t>(dayOfEra) - 719468;
}

void CivilFromDays(std::int64_t days, int* year, int* month, int* day) {
  days += 719468;
  // Taking off 146096 first makes the division round down for days before the era start, which
  // keeps dayOfEra within 0..146096.
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const unsigned dayOfEra = static_cast<unsigned>(days - era * 146097);
  const unsigned yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  // monthPart runs from 0 for March to 11 for February; the lines below turn it back into 1..12
  // and move January and February into the next calendar year.
  const unsigned monthPart = (5 * dayOfYear + 2) / 153;
  *day = static_cast<int>(dayOfYear - (153 * monthPart + 2) / 5 + 1);
  *month = static_cast<int>(monthPart < 10 ? monthPart + 3 : monthPart - 9);
  *year = static_cast<int>(static_cast<std::int64_t>(yearOfEra) + era * 400 + (*month <= 2));
}

const std::int64_t kDay1900 = DaysFromCivil(1900, 1, 1);

}  // namespace

LocalTime Now() {
  if (TestClock()) return *TestClock();
  const std::int64_t nanoseconds = CurrentEnv().WallClockNanoseconds();
  const time_t seconds = static_cast<time_t>(nanoseconds / 1000000000LL);
  tm parts{};
  localtime_r(&seconds, &parts);
  LocalTime result;
  result.year = parts.tm_year + 1900;
  result.month = parts.tm_mon + 1;
  result.day = parts.tm_mday;
  result.hour = parts.tm_hour;
  result.minute = parts.tm_min;
  result.second = parts.tm_sec;
  // The part of a second left over, cut to 0..99: 234567890 nanoseconds give 23.
  result.hundredths = static_cast<int>(nanoseconds % 1000000000LL / 10000000);
  return result;
}

void SetClockForTesting(std::optional<LocalTime> fixed) { TestClock() = fixed; }

// The cast keeps the low 16 bits: 1 March 1900 is 59, while 31 December 1899 is -1 and becomes
// 65535.
std::uint16_t DayNumber(int year, int month, int day) {
  return static_cast<std::uint16_t>(
      DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) - kDay1900);
}

void DateFromDayNumber(std::uint16_t dayNumber, int* year, int* month, int* day) {
  CivilFromDays(kDay1900 + dayNumber, year, month, day);
}

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
  // A month outside 1..12 gives 0 and never indexes the table.
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

std::int32_t SecondsSinceMidnight(const LocalTime& time) {
  return (time.hour * 60 + time.minute) * 60 + time.second;
}

std::int32_t MillisecondsSinceMidnight(const LocalTime& time) {
  return SecondsSinceMidnight(time) * 1000 + time.hundredths * 10;
}

std::int32_t MillisecondsSinceMidnight() { return MillisecondsSinceMidnight(Now()); }

// A smaller now means that midnight has passed once: from 86399000 to 500 is 1500. Whole days
// can't be seen, so a span of a day or longer loses them.
std::int32_t ElapsedAcrossMidnight(std::int32_t startMs, std::int32_t nowMs) {
  return nowMs >= startMs ? nowMs - startMs : nowMs + kMillisecondsPerDay - startMs;
}

std::uint32_t BiosTicks() {
  // The PC timer runs at 1193180 / 65536 ticks per second (about 18.2).
  const auto ms = static_cast<std::uint64_t>(MillisecondsSinceMidnight());
  // The product needs 64 bits, as a late hour takes it past 10^14. Dividing last keeps the
  // fraction: 1000 ms give 18 ticks.
  return static_cast<std::uint32_t>(ms * 1193180 / 65536 / 1000);
}

void DelayMilliseconds(std::uint32_t milliseconds) {
  if (milliseconds == 0) return;
  // Whoever watches the console sees what was written before the program waits.
  FlushStandardOutput();
  CurrentEnv().SleepFor(static_cast<std::int64_t>(milliseconds) * 1000000LL);
}

std::int64_t MonotonicMilliseconds() { return CurrentEnv().MonotonicNanoseconds() / 1000000; }

}  // namespace host
