// The settings of one VDLOAD run, taken from its nine positional command-line options (and the
// list's reading, from a leading option), and the banner and usage text shown when too few
// options are given.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "load/list_reader.h"

namespace load {

inline constexpr const char* kProgramVersion = "1.02";

struct RunSettings {
  std::string listFileName;            // option 1
  std::uint16_t startingArea = 0;      // option 2
  std::int32_t nameColumn = 1;         // option 3
  std::int32_t sizeColumn = 1;         // option 4
  std::int32_t dateColumn = 1;         // option 5
  std::int32_t descriptionColumn = 1;  // option 6
  std::int32_t linesToSkip = 0;        // option 7
  bool twoLineDescriptions = false;    // option 8
  bool keywordsWanted = false;         // option 9
  ListEncoding listEncoding = ListEncoding::kDetect;
};

// Option 9 may be left off; with fewer arguments than this the usage text is shown.
inline constexpr std::size_t kMinimumArguments = 8;

struct ParsedOptions {
  enum class Outcome { kRun, kShowUsage, kBadNumber };
  Outcome outcome = Outcome::kShowUsage;
  RunSettings settings;
  std::string message;  // for kBadNumber: names the option and the text given
};

// arguments excludes the program name.
ParsedOptions ParseOptions(const std::vector<std::string>& arguments);

// The banner, the usage line, an empty line and the nine option lines.
std::vector<std::string> UsageText();

// The whole-number conversion of the options: trailing blanks removed, then leading blanks, an
// optional sign and decimal digits, or "$" and hexadecimal digits; nothing else.
std::optional<std::int32_t> ConvertWholeNumber(std::string_view text);

}  // namespace load
