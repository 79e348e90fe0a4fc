// Dates written MM/DD/YY, as file lists and the sysop's command lines give them, and the rule
// that reads a two-digit year: 80 to 99 are 1980 to 1999, as the board's tools read them, and 00
// to 79 are 2000 to 2079.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace common {

// A year written with two digits (0 to 99) as a full year; any other number is taken as written.
std::int32_t FullYear(std::int32_t year);

// "MM/DD/YY" (two digits each, "/" or "-" between them) as a day number; nothing for any other
// text and for a date that no day number holds (before 1900 or after 2078, a 31 April).
std::optional<std::uint16_t> ParseShortDate(std::string_view text);

}  // namespace common
