/*
 * Checks the calendar and time-of-day arithmetic at its edges: century years, the ends of the
 * day-number range and midnight.
 */
#include "host/clock.h"

#include <gtest/gtest.h>

namespace {

TEST(ClockTest, DayNumbersCountFrom1900) {
  EXPECT_EQ(host::DayNumber(1900, 1, 1), 0);
  EXPECT_EQ(host::DayNumber(1900, 3, 1), 59);  // 1900 is no leap year
  EXPECT_EQ(host::DayNumber(1994, 3, 4), 34395);
  EXPECT_EQ(host::DayNumber(2000, 2, 29) + 1, host::DayNumber(2000, 3, 1));
  // The last day that fits in the 16 bits of a day number.
  EXPECT_EQ(host::DayNumber(2079, 6, 6), 65535);
  for (int day : {0, 59, 365, 34395, 40000, 65534}) {
    int y, m, d;
    host::DateFromDayNumber(static_cast<std::uint16_t>(day), &y, &m, &d);
    EXPECT_EQ(host::DayNumber(y, m, d), day);
  }
}

TEST(ClockTest, TimeOfDayAndMidnight) {
  host::LocalTime t;
  t.hour = 23;
  t.minute = 59;
  t.second = 59;
  t.hundredths = 99;
  EXPECT_EQ(host::SecondsSinceMidnight(t), 86399);
  EXPECT_EQ(host::MillisecondsSinceMidnight(t), 86399990);
  // An end before the start means that midnight has passed: 86400000 - 86399990 + 20 = 30.
  EXPECT_EQ(host::ElapsedAcrossMidnight(86399990, 20), 30);
  EXPECT_EQ(host::ElapsedAcrossMidnight(1000, 1500), 500);
  host::SetClockForTesting(t);
  EXPECT_EQ(host::MillisecondsSinceMidnight(), 86399990);
  EXPECT_EQ(host::Now().hour, 23);
  // The fixed time outlives the test unless it is taken back here.
  host::SetClockForTesting(std::nullopt);
}

TEST(ClockTest, LeapYearsAndMonths) {
  EXPECT_TRUE(host::IsLeapYear(2000));
  EXPECT_FALSE(host::IsLeapYear(1900));
  EXPECT_EQ(host::DaysInMonth(2024, 2), 29);
  EXPECT_EQ(host::DaysInMonth(2023, 2), 28);
  EXPECT_EQ(host::DaysInMonth(2023, 13), 0);
}

}  // namespace
