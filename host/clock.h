// Local clock: date and time of day, DOS day numbers (days since 1 January 1900), milliseconds
// since midnight, BIOS ticks, delays and the monotonic clock, all read from the environment
// (host/env.h). Tests may replace the wall clock with a fixed time.
#pragma once

#include <cstdint>
#include <optional>

namespace host {

struct LocalTime {
  int year = 1900;  // full year
  int month = 1;    // 1..12
  int day = 1;      // 1..31
  int hour = 0;
  int minute = 0;
  int second = 0;
  int hundredths = 0;
};

LocalTime Now();
// Replaces the wall clock for tests (nullopt restores it).
void SetClockForTesting(std::optional<LocalTime> fixed);

// The years a day number reaches (65535 means no valid date).
inline constexpr int kFirstDayNumberYear = 1900;
inline constexpr int kLastDayNumberYear = 2078;

// Days since 1 January 1900 (day 0); dates before 1900 give 0xFFFF-wrapped values, so callers
// keep to kFirstDayNumberYear..kLastDayNumberYear.
std::uint16_t DayNumber(int year, int month, int day);
void DateFromDayNumber(std::uint16_t dayNumber, int* year, int* month, int* day);
bool IsLeapYear(int year);
int DaysInMonth(int year, int month);

std::int32_t SecondsSinceMidnight(const LocalTime& time);
std::int32_t MillisecondsSinceMidnight(const LocalTime& time);
std::int32_t MillisecondsSinceMidnight();

// Milliseconds from start to now on a clock of milliseconds since midnight, across midnight.
std::int32_t ElapsedAcrossMidnight(std::int32_t startMs, std::int32_t nowMs);

// BIOS timer ticks since midnight (18.2 per second).
std::uint32_t BiosTicks();

// Waits n milliseconds (0 returns at once). Measured on a monotonic clock, so it also ends
// correctly when midnight falls inside the wait.
void DelayMilliseconds(std::uint32_t milliseconds);

// Milliseconds on a clock that only goes forward (from an unspecified start): for measuring
// waits and the age of things.
std::int64_t MonotonicMilliseconds();

}  // namespace host
