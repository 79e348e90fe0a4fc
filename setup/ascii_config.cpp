#include "setup/ascii_config.h"

#include <algorithm>

#include <charconv>
#include <cmath>

#include "host/dos_error.h"
#include "host/text.h"
#include "host/text_file.h"

namespace setup {
namespace {

// Decimals and minimum width of each money amount in the file.
struct MoneyFormat {
  const common::ConfigField* field;
  int decimals;
  // Counts the whole text, sign and point included. The shortest text with 2 decimals, "0.00",
  // already has 4 characters, so a width of 3 adds no blanks to it.
  int minWidth;
};
// A field of type kReal needs a row here, because AsciiConfigValue dereferences the row it looks
// up.
constexpr MoneyFormat kMoneyFormats[] = {
    {&common::kStartingBalance, 2, 3},
    {&common::kAmountCredit, 2, 3},
    {&common::kCostPerKilobyte, 4, 5},
};

const MoneyFormat* MoneyFormatOf(const common::ConfigField& field) {
  for (const auto& format : kMoneyFormats) {
    // Compares offsets in the record rather than addresses, so a copy of a field descriptor finds
    // its row too.
    if (format.field->offset == field.offset) return &format;
  }
  return nullptr;
}

// Leading and trailing blanks and control characters go.
std::string_view TrimControls(std::string_view text) {
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= 0x20) text.remove_prefix(1);
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= 0x20) text.remove_suffix(1);
  return text;
}

// The largest magnitude of the 6-byte real: (2 - 2^-39) * 2^126.
constexpr double kLargestReal48 = 1.7014118346046923e38;

}  // namespace

std::string FormatFixed(double value, int decimals, int minWidth) {
  // to_chars rounds an exact half to even; the DOS run time took it away from zero. A 6-byte
  // real times a small power of ten is exact in a double, so a half way value shows as one.
  const double scale = std::pow(10.0, decimals);
  const double scaled = std::fabs(value) * scale;
  if (scaled < 0x1p52 && scaled - std::floor(scaled) == 0.5) {
    value = std::copysign((std::floor(scaled) + 1) / scale, value);
  }
  char buffer[400];
  auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  std::string text = result.ec == std::errc() ? std::string(buffer, result.ptr) : "0";
  if (static_cast<int>(text.size()) < minWidth) {
    text.insert(0, static_cast<std::size_t>(minWidth) - text.size(), ' ');
  }
  return text;
}

// Checks the form by hand before converting, since from_chars by itself would also take "inf",
// ".5" or the front part of "12abc". "-1.5E3" passes and gives -1500; "5." fails for want of a
// digit after the point.
std::optional<double> ParseRealNumber(std::string_view text) {
  std::size_t position = 0;
  auto digitsAt = [&text](std::size_t at) {
    std::size_t count = 0;
    while (at + count < text.size() && text[at + count] >= '0' && text[at + count] <= '9') ++count;
    return count;
  };
  if (position < text.size() && (text[position] == '+' || text[position] == '-')) ++position;
  const std::size_t whole = digitsAt(position);
  if (whole == 0) return std::nullopt;
  position += whole;
  if (position < text.size() && text[position] == '.') {
    const std::size_t fraction = digitsAt(position + 1);
    if (fraction == 0) return std::nullopt;
    position += 1 + fraction;
  }
  if (position < text.size() && (text[position] == 'E' || text[position] == 'e')) {
    ++position;
    if (position < text.size() && (text[position] == '+' || text[position] == '-')) ++position;
    const std::size_t exponent = digitsAt(position);
    if (exponent == 0) return std::nullopt;
    position += exponent;
  }
  if (position != text.size()) return std::nullopt;

  // from_chars takes no leading '+'.
  std::string_view number = text;
  if (number.front() == '+') number.remove_prefix(1);
  double value = 0;
  auto result = std::from_chars(number.data(), number.data() + number.size(), value);
  // 1E999 does not fit a double and comes back as an error code; 1E39 fits one but fails the
  // magnitude test.
  if (result.ec != std::errc() || !std::isfinite(value) || std::fabs(value) > kLargestReal48) {
    return std::nullopt;
  }
  return value;
}

std::string AsciiConfigValue(const common::ConfigRecord& record, const common::ConfigField& field) {
  switch (field.type) {
    case common::ConfigFieldType::kWord:
      return std::to_string(record.Word(field));
    case common::ConfigFieldType::kString:
      return record.String(field);
    case common::ConfigFieldType::kReal: {
      const MoneyFormat* format = MoneyFormatOf(field);
      return FormatFixed(record.Real(field), format->decimals, format->minWidth);
    }
  }
  return {};
}

std::vector<std::string> AsciiConfigLines(const common::ConfigRecord& record) {
  std::vector<std::string> lines;
  for (const auto& field : common::kConfigFields) {
    std::string line(field.key);
    // resize also cuts: a key of more than 15 characters would lose its tail and no longer match
    // on import.
    line.resize(kAsciiKeyWidth, ' ');
    lines.push_back(line + AsciiConfigValue(record, field));
  }
  return lines;
}

const common::ConfigField* ApplyAsciiConfigLine(std::string_view line,
                                                common::ConfigRecord* record) {
  if (line.size() > kAsciiLineLimit) line = line.substr(0, kAsciiLineLimit);
  const std::string key = host::UpperCase(TrimControls(line.substr(0, kAsciiKeyWidth)));
  std::string value = line.size() > kAsciiKeyWidth
                          ? host::UpperCase(TrimControls(line.substr(kAsciiKeyWidth)))
                          : "";
  if (value.size() > kAsciiValueLimit) value.resize(kAsciiValueLimit);
  if (value.empty()) return nullptr;

  for (const auto& field : common::kConfigFields) {
    if (key != field.key) continue;
    switch (field.type) {
      case common::ConfigFieldType::kWord: {
        const std::int32_t number = host::ParseWholeNumber(value).value_or(0);
        record->SetWord(field, static_cast<std::uint16_t>(static_cast<std::uint32_t>(number)));
        break;
      }
      case common::ConfigFieldType::kString:
        record->SetString(field, value);
        break;
      case common::ConfigFieldType::kReal:
        record->SetReal(field, ParseRealNumber(value).value_or(0.0));
        break;
    }
    return &field;
  }
  return nullptr;
}

host::IoError WriteAsciiConfig(std::string_view name, const common::ConfigRecord& record) {
  host::TextWriter writer;
  host::IoError result = host::TextWriter::Create(name, &writer);
  if (result != host::IoError::kOk) return result;
  for (const auto& line : AsciiConfigLines(record)) {
    result = writer.WriteLine(line);
    if (result != host::IoError::kOk) break;
  }
  // The file is closed after a failed write too, and the earlier error is the one returned.
  const host::IoError closeResult = writer.Close();
  return result != host::IoError::kOk ? result : closeResult;
}

host::IoError ReadAsciiConfig(std::string_view name, common::ConfigRecord* record,
                              const std::function<void(std::uint8_t)>& onLine,
                              AsciiImportReport* report) {
  host::TextReader reader;
  host::IoError result = host::TextReader::Open(name, &reader);
  if (result != host::IoError::kOk) return result;

  common::ConfigRecord incoming;
  AsciiImportReport made;
  std::uint8_t lineCounter = 0;
  int lineNumber = 0;
  std::string line;
  do {
    result = reader.ReadLine(&line);
    if (result != host::IoError::kOk) break;
    ++lineNumber;
    const common::ConfigField* set = ApplyAsciiConfigLine(line, &incoming);
    if (set == nullptr) {
      made.ignoredLines.emplace_back(lineNumber, line);
    } else if (std::find(made.fieldsSet.begin(), made.fieldsSet.end(), set) ==
               made.fieldsSet.end()) {
      made.fieldsSet.push_back(set);
    }
    ++lineCounter;
    if (onLine) onLine(lineCounter);
  } while (!reader.AtEnd());
  const host::IoError closeResult = reader.Close();
  if (result == host::IoError::kOk) result = closeResult;
  if (result == host::IoError::kOk) *record = incoming;
  if (report != nullptr) {
    std::sort(made.fieldsSet.begin(), made.fieldsSet.end(),
              [](const common::ConfigField* a, const common::ConfigField* b) {
                return a->offset < b->offset;
              });
    *report = std::move(made);
  }
  return result;
}

}  // namespace setup
