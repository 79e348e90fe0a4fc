/*
 * Turns raw table values into text that can be printed.
 */
#include "tools/vdfiles/run_context.h"

#include <cstdio>

#include "common/code_page.h"
#include "host/clock.h"

namespace vdfiles {

std::string ConsoleText(const std::string& tableText) {
  return common::CodePage437ToUtf8(tableText);
}

std::optional<std::string> IsoDate(std::uint16_t dayNumber) {
  // Tested before the conversion, so 65535 gives no value rather than a made-up date.
  if (dayNumber == 0xFFFF) return std::nullopt;
  int year = 0;
  int month = 0;
  int day = 0;
  host::DateFromDayNumber(dayNumber, &year, &month, &day);
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, day);
  return std::string(text);
}

}  // namespace vdfiles
