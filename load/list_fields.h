// Reading one line of a file list: which lines are area headings and entries, and how the name,
// size, date and description are cut from their columns and converted into a VD file record.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/vd_file_record.h"

namespace load {

inline constexpr std::size_t kMaximumLineLength = 255;
inline constexpr std::size_t kNameWidth = 12;
inline constexpr std::size_t kSizeWidth = 9;
inline constexpr std::size_t kDateWidth = 8;
inline constexpr std::size_t kDescriptionWidth = 40;
inline constexpr std::uint16_t kNoValidDate = 0xFFFF;

struct FieldColumns {
  std::int32_t name = 1;
  std::int32_t size = 1;
  std::int32_t date = 1;
  std::int32_t description = 1;
};

// The month the run started in: a date field cut short by the line end means its first day.
struct StartMonth {
  int year = 1900;
  int month = 1;
};

// The characters of columns column .. column + width - 1 (1-based) that the line has. Only the
// low 16 bits of the column count, and a column below 1 counts as 1.
std::string TakeField(std::string_view line, std::int32_t column, std::size_t width);

// Removes characters of codes 0 to 32 at both ends.
std::string TrimControls(std::string_view text);

// The third character is the dark-shade block (0xB2) or "*".
bool IsAreaHeading(std::string_view line);

// The character two columns after the date column is "/" or "-" and the next one is not the same.
bool IsEntryLine(std::string_view line, std::int32_t dateColumn);

// Commas are dropped, then the rest must be a whole number (no trailing blanks); otherwise 0.
std::int32_t ConvertSize(std::string_view field);

// "mm/dd/yy" with any separators, yy from 80 to 99 meaning 1980 to 1999 and from 00 to 79 meaning
// 2000 to 2079; 65535 when invalid; the first of the start month when the field is shorter than 8
// characters.
std::uint16_t ConvertDate(std::string_view field, StartMonth startMonth);

// Fills a cleared record from an entry line (and, in two-line mode, its continuation line).
common::VdFileRecord BuildEntryRecord(std::string_view line, const std::string* continuation,
                                      const FieldColumns& columns, std::uint16_t area,
                                      StartMonth startMonth);

}  // namespace load
