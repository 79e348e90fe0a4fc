/*
 * Splits a file time into local calendar fields, using the time zone of the process and dropping
 * the fraction of a second.
 */
#include "host/file_time.h"

#include <ctime>

namespace host {

std::optional<LocalTime> LocalTimeOfFileTime(std::int64_t nanoseconds) {
  std::int64_t seconds = nanoseconds / 1000000000;
  // For -1 the division gives 0 with remainder -1, so the second becomes -1, not 0.
  if (nanoseconds % 1000000000 < 0) --seconds;  // times before 1970 round down
  const auto time = static_cast<std::time_t>(seconds);
  std::tm local{};
  if (::localtime_r(&time, &local) == nullptr) return std::nullopt;
  LocalTime result;
  result.year = local.tm_year + 1900;
  result.month = local.tm_mon + 1;
  result.day = local.tm_mday;
  result.hour = local.tm_hour;
  result.minute = local.tm_min;
  result.second = local.tm_sec;
  return result;
}

}  // namespace host
