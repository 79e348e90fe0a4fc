// The ASCII configuration file: one line per setting, the key in columns 1 to 15 and the value
// from column 16. Export writes the twelve settings in record order; import reads any such file
// back, line by line, into a fresh record.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/config_record.h"
#include "host/io_error.h"

namespace setup {

inline constexpr std::size_t kAsciiKeyWidth = 15;
inline constexpr std::size_t kAsciiLineLimit = 255;
inline constexpr std::size_t kAsciiValueLimit = 80;

// Rounded to the decimals, with a leading "-" when negative, padded on the left to minWidth.
// Independent of the process locale.
std::string FormatFixed(double value, int decimals, int minWidth);

// A real number as the Pascal run time reads it: optional sign, digits, optional fraction and
// exponent, nothing else. nullopt for anything else or a value beyond the 6-byte real's range.
std::optional<double> ParseRealNumber(std::string_view text);

// The value of one setting as its export line shows it, after the key's 15 columns.
std::string AsciiConfigValue(const common::ConfigRecord& record, const common::ConfigField& field);

// The twelve lines of an export, without line ends.
std::vector<std::string> AsciiConfigLines(const common::ConfigRecord& record);

// Stores one line of an ASCII file into the record (nothing when its value is empty or its key
// is unknown): the field it stored, else null.
const common::ConfigField* ApplyAsciiConfigLine(std::string_view line,
                                                common::ConfigRecord* record);

// What an import made of its file, for a report to the sysop: the lines that set nothing, by
// number (1 for the first), and the fields that some line set.
struct AsciiImportReport {
  std::vector<std::pair<int, std::string>> ignoredLines;
  std::vector<const common::ConfigField*> fieldsSet;  // in record order, each once
};

// Writes the export file.
host::IoError WriteAsciiConfig(std::string_view name, const common::ConfigRecord& record);

// Reads an ASCII file into a zero-filled record. After every line onLine gets the 8-bit line
// counter (1, 2, ... wrapping past 255 to 0). On an error of the open or a read *record is left
// as the caller passed it.
host::IoError ReadAsciiConfig(std::string_view name, common::ConfigRecord* record,
                              const std::function<void(std::uint8_t)>& onLine,
                              AsciiImportReport* report = nullptr);

}  // namespace setup
