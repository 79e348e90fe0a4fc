/*
 * Turns a command line whose leading options are already separated into a Request, or into a
 * message saying what is wrong with it. The table kOptions serves both the usage text and the
 * search for misplaced options, so an option added there is known to both. ReadRequest makes its
 * refusals about misplaced and unknown options before it picks an action. It passes the remaining
 * arguments on as they are, without checking their number or form.
 */
#include "load/command_line.h"

#include <algorithm>
#include <string_view>

namespace load {
namespace {

constexpr std::string_view kDryRunOption = "--dry-run";
constexpr std::string_view kColumnsOption = "--columns";
constexpr std::string_view kCodePage437Option = "--cp437";
constexpr std::string_view kUtf8Option = "--utf8";

constexpr std::string_view kSynopsis[] = {
    "vdload [--cp437 | --utf8] [--dry-run] LIST START-AREA NAME-COLUMN SIZE-COLUMN DATE-COLUMN "
    "DESCRIPTION-COLUMN SKIP TWO-LINES [KEYWORDS]",
    "vdload [--cp437 | --utf8] --columns LIST",
};

constexpr common::LeadingOption kOptions[] = {
    {kDryRunOption, "", "read the list as the import would, print each entry; change nothing"},
    {kColumnsOption, "LIST", "show LIST under a column ruler and propose the command line"},
    {kCodePage437Option, "", "read the list byte for byte as code page 437"},
    {kUtf8Option, "", "read the list as UTF-8 (converted to code page 437)"},
};

constexpr std::string_view kNotes[] = {
    "A list that is valid UTF-8 and holds a character beyond ASCII is read as UTF-8;",
    "any other list byte for byte. --dry-run prints, tab-separated: add, exists or",
    "repeat, the area, name, size, date (YYYY-MM-DD, - for none), description and",
    "keywords; then a summary. --columns knows lists of one entry a line: a DOS file",
    "name, a size (right-aligned, commas allowed) and a date (mm/dd/yy or mm-dd-yy)",
    "in either order, then the description, which may go on in a second line; with",
    "any header lines and area headings (a third character * or the shade block).",
    "Exit status: 0 done; 1 usage, or --columns cannot tell; 2 a fatal error; N for",
    "Runtime error N.",
};

const common::ProgramUsage kUsage{
    "vdload", kSynopsis, "Adds the entries of a plain-text file list to the VD file database.",
    kOptions, kNotes};

// --help and --version are not in the table, so they are compared separately.
bool IsOwnOption(std::string_view argument) {
  return std::any_of(
             std::begin(kOptions), std::end(kOptions),
             [argument](const common::LeadingOption& option) { return option.name == argument; }) ||
         argument == "--help" || argument == "--version";
}

// A mistake has no request beside its text, while a success has a request and an empty text.
RequestOrMistake Mistake(std::string text) { return {std::nullopt, std::move(text)}; }

}  // namespace

const common::ProgramUsage& Usage() { return kUsage; }

RequestOrMistake ReadRequest(const common::CommandLine& commandLine) {
  Request request;
  request.arguments = commandLine.arguments;
  // The door's command lines never hold these; one among the nine options is a leading option
  // put in the wrong place, and taking it for a list name or an answer would import for real.
  for (const std::string& argument : commandLine.arguments) {
    // This search runs before the test for unknown options, so a known option in first place gets
    // the message about its position and is not called unknown.
    if (IsOwnOption(argument)) {
      return Mistake(argument + " must come before the list and its options");
    }
  }
  // Just the first argument is tested here; a later one that starts with two dashes is refused
  // only if IsOwnOption knows it.
  if (!commandLine.arguments.empty() && commandLine.arguments.front().starts_with("--")) {
    return Mistake("unknown option " + commandLine.arguments.front());
  }
  const bool codePage437 = commandLine.Has(kCodePage437Option);
  const bool utf8 = commandLine.Has(kUtf8Option);
  if (codePage437 && utf8) return Mistake("give one of --cp437 and --utf8");
  // With neither option given, the encoding keeps the value that Request starts with.
  if (codePage437) request.encoding = ListEncoding::kCodePage437;
  if (utf8) request.encoding = ListEncoding::kUtf8;

  const bool dryRun = commandLine.Has(kDryRunOption);
  if (const std::optional<std::string> list = commandLine.Value(kColumnsOption)) {
    if (dryRun) return Mistake("give one of --dry-run and --columns");
    // The list name came as the option's value, so any argument left over is surplus. A columns
    // request therefore has empty arguments and its list in columnsList.
    if (!commandLine.arguments.empty()) {
      return Mistake("--columns takes the list alone, not " + commandLine.arguments.front());
    }
    request.action = Action::kColumns;
    request.columnsList = *list;
    return {request, ""};
  }
  // Without --dry-run the action stays the one a new Request holds.
  if (dryRun) request.action = Action::kDryRun;
  return {request, ""};
}

}  // namespace load
