/*
 * Turns the positional arguments into the settings of a run, or into the reason why there can be
 * no run. The caller looks at the outcome first: the settings are filled in only for kRun, and the
 * message only for kBadNumber. The option lines serve both the usage text and the error message,
 * so their order must follow the option numbers.
 */
#include "load/run_settings.h"

#include <array>

#include "host/text.h"

namespace load {
namespace {

constexpr std::array<const char*, 9> kOptionLines = {
    "[1] = Path To File List To Add",
    "[2] = Start Adding Begining With File Area #?",
    "[3] = Start Reading File Name At Position #?",
    "[4] = Start Reading File Size At Position #?",
    "[5] = Start Reading File Date At Position #?",
    "[6] = Start Reading File Description At Position #?",
    "[7] = Start Reading File List At Line #?",
    "[8] = Use Two Line Descriptions (Y/N) ?",
    "[9] = Add Keywords (Y/N) ?",
};

bool IsYes(const std::string& text) { return host::UpperCase(text) == "Y"; }

}  // namespace

std::optional<std::int32_t> ConvertWholeNumber(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  // Blank text is no number at all, rather than zero, so an empty option is reported to the user.
  if (text.empty()) return std::nullopt;
  return host::ParseWholeNumber(text);
}

std::vector<std::string> UsageText() {
  std::vector<std::string> lines;
  lines.push_back(std::string("VDLOAD.EXE ") + kProgramVersion);
  lines.push_back("Usage : vdload (options) [1] [2] [3] [4] [5] [6] [7] [8] [9]");
  lines.push_back("");
  for (const char* line : kOptionLines) lines.push_back(line);
  return lines;
}

ParsedOptions ParseOptions(const std::vector<std::string>& arguments) {
  ParsedOptions parsed;
  // This check also covers the fixed indexes below, up to arguments[7].
  if (arguments.size() < kMinimumArguments) {
    parsed.outcome = ParsedOptions::Outcome::kShowUsage;
    return parsed;
  }
  // Options 2 to 7 must be whole numbers; there is no sensible default for a column or an area,
  // so a run with anything else stops before any file is touched.
  std::array<std::int32_t, 6> numbers{};
  for (std::size_t option = 2; option <= 7; ++option) {
    // Options count from 1 and the arrays from 0: option 2 is arguments[1] and goes into
    // numbers[0].
    const std::string& text = arguments[option - 1];
    std::optional<std::int32_t> value = ConvertWholeNumber(text);
    if (!value) {
      parsed.outcome = ParsedOptions::Outcome::kBadNumber;
      // substr(6) drops the "[2] = " in front of the option's wording, since the message gives the
      // number in its own form.
      parsed.message = "Option [" + std::to_string(option) + "] (" +
                       std::string(kOptionLines[option - 1]).substr(6) +
                       ") must be a whole number, not \"" + text + "\"";
      return parsed;
    }
    numbers[option - 2] = *value;
  }
  RunSettings& settings = parsed.settings;
  settings.listFileName = arguments[0];
  settings.startingArea = static_cast<std::uint16_t>(numbers[0]);
  settings.nameColumn = numbers[1];
  settings.sizeColumn = numbers[2];
  settings.dateColumn = numbers[3];
  settings.descriptionColumn = numbers[4];
  settings.linesToSkip = numbers[5];
  settings.twoLineDescriptions = IsYes(arguments[7]);
  // The ninth argument may be absent, so the size is tested before it is read; absent means no
  // keywords.
  settings.keywordsWanted = arguments.size() > 8 && IsYes(arguments[8]);
  parsed.outcome = ParsedOptions::Outcome::kRun;
  return parsed;
}

}  // namespace load
