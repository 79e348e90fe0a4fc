/*
 * Cuts a list line into fields by column and converts them into a file record. BuildEntryRecord
 * does the whole of it for one entry, while IsAreaHeading and IsEntryLine tell what kind of line
 * it is. Fields are cut by TakeField, which returns short or empty text past the line's end, and
 * unreadable sizes and dates become 0 and kNoValidDate, so a bad field does not stop the entry.
 */
#include "load/list_fields.h"

#include <algorithm>

#include "common/short_date.h"
#include "host/clock.h"
#include "host/text.h"
#include "load/run_settings.h"

namespace load {
namespace {

// Columns are character positions of 16 bits, as the list's original tools counted them.
std::int32_t ColumnPosition(std::int32_t column) {
  // Wraps at 16 bits: 65537 becomes 1, and 40000 becomes -25536, which TakeField then raises to 1.
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(column & 0xFFFF));
}

// The character at a 1-based column, or 0 (never equal to '/' or '-') when there is none.
char CharacterAt(std::string_view line, std::int32_t column) {
  if (column < 1 || static_cast<std::size_t>(column) > line.size()) return '\0';
  return line[static_cast<std::size_t>(column) - 1];
}

std::string WithoutBlanks(std::string_view text) {
  std::string result;
  for (char c : text) {
    if (c != ' ') result.push_back(c);
  }
  return result;
}

// Blanks are dropped, so " 7" reads as 7. The offset must not lie beyond the field's end, where
// substr throws.
std::optional<std::int32_t> DatePart(std::string_view field, std::size_t offset) {
  std::string part = WithoutBlanks(field.substr(offset, 2));
  if (part.empty()) return std::nullopt;
  return ConvertWholeNumber(part);
}

}  // namespace

std::string TakeField(std::string_view line, std::int32_t column, std::size_t width) {
  std::int32_t position = std::max<std::int32_t>(ColumnPosition(column), 1);
  std::size_t start = static_cast<std::size_t>(position) - 1;
  if (start >= line.size()) return std::string();
  return std::string(line.substr(start, width));
}

std::string TrimControls(std::string_view text) {
  // The cast matters: where char is signed, code page 437 characters above 127 are negative and
  // would be trimmed as controls.
  auto isControl = [](char c) { return static_cast<unsigned char>(c) <= 32; };
  while (!text.empty() && isControl(text.front())) text.remove_prefix(1);
  while (!text.empty() && isControl(text.back())) text.remove_suffix(1);
  return std::string(text);
}

bool IsAreaHeading(std::string_view line) {
  if (line.size() < 3) return false;
  unsigned char third = static_cast<unsigned char>(line[2]);
  return third == 0xB2 || third == '*';
}

// Looks only at the date's third and fourth characters: with the date in column 24, "03/15/95" has
// its slash in column 26 and a digit in 27. The second test turns away ruled lines such as
// "-----".
bool IsEntryLine(std::string_view line, std::int32_t dateColumn) {
  std::int32_t position = ColumnPosition(dateColumn);
  char a = CharacterAt(line, position + 2);
  char b = CharacterAt(line, position + 3);
  return (a == '/' && b != '/') || (a == '-' && b != '-');
}

// Commas are dropped, so "1,234" gives 1234; text that is no number gives 0.
std::int32_t ConvertSize(std::string_view field) {
  std::string digits;
  for (char c : field) {
    if (c != ',') digits.push_back(c);
  }
  if (digits.empty()) return 0;
  return host::ParseWholeNumber(digits).value_or(0);
}

std::uint16_t ConvertDate(std::string_view field, StartMonth startMonth) {
  // A field cut short by the line's end counts as the first day of the start month, unlike a full
  // one that cannot be read.
  if (field.size() < kDateWidth) return host::DayNumber(startMonth.year, startMonth.month, 1);
  std::optional<std::int32_t> month = DatePart(field, 0);
  std::optional<std::int32_t> day = DatePart(field, 3);
  std::optional<std::int32_t> year = DatePart(field, 6);
  if (!month || !day || !year) return kNoValidDate;
  const std::int32_t fullYear = common::FullYear(*year);
  if (*month < 1 || *month > 12) return kNoValidDate;
  if (fullYear < host::kFirstDayNumberYear || fullYear > host::kLastDayNumberYear) {
    return kNoValidDate;
  }
  // Comes after the month and year tests, as the length of the month depends on both: "02/30/95"
  // ends here.
  if (*day < 1 || *day > host::DaysInMonth(fullYear, *month)) return kNoValidDate;
  return host::DayNumber(fullYear, *month, *day);
}

common::VdFileRecord BuildEntryRecord(std::string_view line, const std::string* continuation,
                                      const FieldColumns& columns, std::uint16_t area,
                                      StartMonth startMonth) {
  common::VdFileRecord record;
  record.fileName = TrimControls(TakeField(line, columns.name, kNameWidth));
  record.areaNumber = area;
  record.fileDate = ConvertDate(TakeField(line, columns.date, kDateWidth), startMonth);
  record.fileSize = ConvertSize(TakeField(line, columns.size, kSizeWidth));
  record.secondDate = record.fileDate;
  std::string description = TrimControls(TakeField(line, columns.description, kDescriptionWidth));
  if (continuation != nullptr) {
    description += ' ';
    description += TrimControls(TakeField(*continuation, columns.description, kDescriptionWidth));
  }
  // Cut only after joining, so a long first line leaves less room for the second.
  if (description.size() > common::kVdFileDescriptionCapacity) {
    description.resize(common::kVdFileDescriptionCapacity);
  }
  record.description = std::move(description);
  return record;
}

}  // namespace load
