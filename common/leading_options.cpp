/*
 * Takes the options off the front of a program's arguments and leaves the rest as its DOS command
 * line. ReadCommandLine drops the program name and hands over to TakeLeadingOptions, which looks
 * each argument up in the table in ProgramUsage and stops at the first one that is no option.
 * Help, version and usage errors are written at once and returned as an exit code, with the
 * remaining arguments left unfilled; ending the program is up to the caller. The help text and the
 * unknown-option message draw on the same table, so a new entry shows up in both.
 */
#include "common/leading_options.h"

#include <algorithm>
#include <cstddef>

#include "common/build_info.h"
#include "host/runtime.h"

namespace common {
namespace {

constexpr std::string_view kVersionOption = "--version";
constexpr std::string_view kHelpOption = "--help";

// The result points into usage.options and is good only as long as that storage; nullptr means the
// table has no such name.
const LeadingOption* FindOption(const ProgramUsage& usage, std::string_view name) {
  const auto found =
      std::find_if(usage.options.begin(), usage.options.end(),
                   [name](const LeadingOption& option) { return option.name == name; });
  return found == usage.options.end() ? nullptr : &*found;
}

std::string OptionColumn(std::string_view name, std::string_view valueName) {
  std::string column(name);
  if (!valueName.empty()) column += " " + std::string(valueName);
  return column;
}

// Help lines are kept within 79 columns, so that an 80-column terminal shows them as written:
// the text is broken at spaces, and each further line starts with the continuation indent.
constexpr std::size_t kHelpWidth = 79;

// Fills each line greedily. Runs of spaces shrink to one, a word wider than the limit stays whole
// on its own line, and empty text still adds one line holding firstIndent.
void AddWrapped(std::string_view text, const std::string& firstIndent,
                const std::string& nextIndent, std::vector<std::string>* lines) {
  std::string line = firstIndent;
  bool lineHasWord = false;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t space = text.find(' ', at);
    const std::size_t end = space == std::string_view::npos ? text.size() : space;
    const std::string_view word = text.substr(at, end - at);
    at = end + 1;
    if (word.empty()) continue;
    // The 1 is the joining space: after 70 columns an 8-letter word still fits (79), while a
    // 9-letter one moves to the next line.
    if (lineHasWord && line.size() + 1 + word.size() > kHelpWidth) {
      lines->push_back(line);
      line = nextIndent;
      lineHasWord = false;
    }
    if (lineHasWord) line += ' ';
    line += word;
    lineHasWord = true;
  }
  lines->push_back(line);
}

// "--config FILE, --dry-run, --help, --version".
std::string KnownOptions(const ProgramUsage& usage) {
  std::string known;
  for (const LeadingOption& option : usage.options) {
    known += OptionColumn(option.name, option.valueName) + ", ";
  }
  return known + std::string(kHelpOption) + ", " + std::string(kVersionOption);
}

}  // namespace

bool CommandLine::Has(std::string_view name) const {
  return std::any_of(options.begin(), options.end(),
                     [name](const GivenOption& option) { return option.name == name; });
}

// Searched from the back, so the last of a repeated option wins. An option that takes no value
// yields an empty string; nullopt means it was not given.
std::optional<std::string> CommandLine::Value(std::string_view name) const {
  for (auto option = options.rbegin(); option != options.rend(); ++option) {
    if (option->name == name) return option->value;
  }
  return std::nullopt;
}

std::string VersionLine(std::string_view program) {
  return std::string(program) + " (Vandrel companion suite) " + std::string(SuiteVersion());
}

std::vector<std::string> HelpLines(const ProgramUsage& usage) {
  std::vector<std::string> lines;
  // Seven blanks, as wide as "Usage: ", so that further synopses line up under the first.
  const std::string synopsisIndent = "       ";
  // A long command line goes on under its first argument.
  const std::string continuationIndent =
      synopsisIndent + std::string(usage.program.size() + 1, ' ');
  for (std::size_t i = 0; i < usage.synopsis.size(); ++i) {
    AddWrapped(usage.synopsis[i], i == 0 ? "Usage: " : synopsisIndent, continuationIndent, &lines);
  }
  lines.push_back(synopsisIndent + std::string(usage.program) + " --help | --version");
  AddWrapped(usage.summary, "", "", &lines);
  lines.emplace_back();
  lines.emplace_back("Options, taken only in front of the command line:");
  std::vector<LeadingOption> all(usage.options.begin(), usage.options.end());
  all.push_back({kHelpOption, "", "show this help and exit"});
  all.push_back({kVersionOption, "", "show the version and exit"});
  // The widest option column sets where the descriptions start: if that is "--config FILE" (13),
  // two blanks on either side make 17, which is also the indent of wrapped lines.
  std::size_t width = 0;
  for (const LeadingOption& option : all) {
    width = std::max(width, OptionColumn(option.name, option.valueName).size());
  }
  for (const LeadingOption& option : all) {
    std::string column = OptionColumn(option.name, option.valueName);
    column.resize(width, ' ');
    AddWrapped(option.description, "  " + column + "  ", std::string(width + 4, ' '), &lines);
  }
  if (!usage.notes.empty()) {
    lines.emplace_back();
    // Notes are copied as they stand, without wrapping, so each must already fit the width.
    lines.insert(lines.end(), usage.notes.begin(), usage.notes.end());
  }
  lines.emplace_back();
  lines.push_back("See the manual page " + std::string(usage.program) + "(1).");
  return lines;
}

LeadingOptionsResult TakeLeadingOptions(const ProgramUsage& usage,
                                        std::vector<std::string> arguments) {
  LeadingOptionsResult result;
  std::size_t next = 0;
  while (next < arguments.size()) {
    const std::string& argument = arguments[next];
    // The two built-in options are tested before the table, so an entry of the same name would
    // never be reached. They also end the scan, and options already collected go unused.
    if (argument == kVersionOption) {
      host::WriteStandardOutputLine(VersionLine(usage.program));
      result.exitCode = 0;
      return result;
    }
    if (argument == kHelpOption) {
      for (const std::string& line : HelpLines(usage)) host::WriteStandardOutputLine(line);
      result.exitCode = 0;
      return result;
    }
    const LeadingOption* option = FindOption(usage, argument);
    // An option the program does not know would otherwise be taken as the command line's first
    // argument ("--verbose" as VDPOST's area): it is refused, naming the options there are. A
    // single dash ("-5") still starts the command line, and "--" alone too.
    if (option == nullptr && argument.size() > 2 && argument.starts_with("--")) {
      host::WriteStandardErrorLine(std::string(usage.program) + ": unknown option " + argument +
                                   "; the known options: " + KnownOptions(usage));
      result.exitCode = kUsageExitCode;
      return result;
    }
    if (option == nullptr) break;  // the DOS command line starts here
    GivenOption given{argument, ""};
    if (!option->valueName.empty()) {
      if (next + 1 >= arguments.size()) {
        host::WriteStandardErrorLine(std::string(usage.program) + ": " + argument + " needs " +
                                     std::string(option->valueName));
        result.exitCode = kUsageExitCode;
        return result;
      }
      // The next argument is the value whatever it looks like: "--config --help" gives the value
      // "--help" and shows no help.
      given.value = arguments[++next];
    }
    result.commandLine.options.push_back(std::move(given));
    ++next;
  }
  // For "--dry-run A --help" next stops at 1, so A and --help both pass through as arguments:
  // nothing after the first plain argument is read as an option.
  result.commandLine.arguments.assign(arguments.begin() + static_cast<std::ptrdiff_t>(next),
                                      arguments.end());
  return result;
}

LeadingOptionsResult ReadCommandLine(const ProgramUsage& usage, int argc, char** argv) {
  std::vector<std::string> arguments;
  // The test also covers an argc of 0, where argv + 1 would lie beyond the end of the range.
  if (argc > 1) arguments.assign(argv + 1, argv + argc);
  return TakeLeadingOptions(usage, std::move(arguments));
}

}  // namespace common
