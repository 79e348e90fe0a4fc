/*
 * Turns the words of the command line into a Request, or into an exit code once a message, the
 * help or the version has been written. ParseCommandLine first sorts the words into command,
 * options and operands, because the command may stand after its options. It then checks each
 * option against the command and hands it to TakeOption, and last lets TakeOperands check what the
 * command needs as a whole. That order matters: TakeOption reads the command, and TakeOperands
 * reads what the options left in the request. The option table drives both the parser and the help
 * text.
 */
#include "tools/vdfiles/arguments.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "common/leading_options.h"
#include "common/short_date.h"
#include "host/runtime.h"

namespace vdfiles {
namespace {

constexpr std::string_view kProgram = "vdfiles";

// The word must match exactly, case included: "Check" is an unknown command.
struct CommandWord {
  std::string_view word;
  Command command;
};
constexpr std::array<CommandWord, 9> kCommands = {{{"check", Command::kCheck},
                                                   {"remove", Command::kRemove},
                                                   {"move", Command::kMove},
                                                   {"describe", Command::kDescribe},
                                                   {"restore", Command::kRestore},
                                                   {"stats", Command::kStats},
                                                   {"add", Command::kAdd},
                                                   {"export", Command::kExport},
                                                   {"dupes", Command::kDupes}}};

// Each option and the commands that take it (a bit per Command); 0 for the options every
// command takes.
constexpr unsigned Bit(Command command) { return 1u << static_cast<unsigned>(command); }
// The commands that take --dry-run. The shift in Bit needs each Command value to be below the
// width of unsigned.
constexpr unsigned kChanging = Bit(Command::kRemove) | Bit(Command::kMove) |
                               Bit(Command::kDescribe) | Bit(Command::kRestore) |
                               Bit(Command::kAdd);
// The commands that take both --catalogue and --board. Add and export know --catalogue but not
// --board, so they are joined to this mask for the one option alone.
constexpr unsigned kNarrowing =
    Bit(Command::kRemove) | Bit(Command::kMove) | Bit(Command::kDescribe);

// One row serves three readers: FindOption looks up the name, ParseCommandLine uses valueName and
// commands, and HelpLines prints name, valueName and help.
struct OptionSpec {
  std::string_view name;
  // Also decides the parsing: when it is not empty, the option takes the next word if no "="
  // follows its name. The text itself appears in the help and in the "needs" message.
  std::string_view valueName;  // empty for an option without a value
  // --json carries the bits of check, stats and dupes; with move the mask gives 0 and the option
  // is refused.
  unsigned commands;
  std::string_view help;
};
// The help lists the options in this order.
constexpr std::array<OptionSpec, 22> kOptions = {{
    {"--config", "FILE", 0, "the door's VD.CFG (default: VD.CFG here)"},
    {"--dir", "N=PATH", 0, "the files of area N lie in the directory PATH (repeatable)"},
    {"--area", "N",
     Bit(Command::kCheck) | Bit(Command::kRemove) | Bit(Command::kAdd) | Bit(Command::kExport),
     "only area N (check, export: repeatable; add: to area N)"},
    {"--catalogue", "", kNarrowing | Bit(Command::kAdd) | Bit(Command::kExport),
     "only the door's catalogue"},
    {"--both", "", Bit(Command::kAdd), "add to the board's file database and the catalogue"},
    {"--board", "", kNarrowing, "only the board's file database"},
    {"--missing", "", Bit(Command::kRemove), "board entries whose file is not in its directory"},
    {"--before", "MM/DD/YY", Bit(Command::kRemove), "entries dated before that day"},
    {"--to", "AREA", Bit(Command::kMove), "the area to move the entries to"},
    {"--last", "", Bit(Command::kRestore), "restore the last change that the undo file holds"},
    {"--dry-run", "", kChanging, "show what would change and change nothing"},
    {"--json", "", Bit(Command::kCheck) | Bit(Command::kStats) | Bit(Command::kDupes),
     "one JSON array of objects"},
    {"--csv", "", Bit(Command::kStats) | Bit(Command::kDupes),
     "comma-separated values with a header row"},
    {"--list", "FILE", Bit(Command::kAdd), "the descriptions in FILE (FILES.BBS or DESCRIPT.ION)"},
    {"--diz", "", Bit(Command::kAdd), "describe ZIP archives by their FILE_ID.DIZ"},
    {"--uploader", "NAME", Bit(Command::kAdd), "the uploader of the board's entries"},
    {"--format", "FORMAT", Bit(Command::kExport), "files-bbs, text, csv, json or html"},
    {"--since", "MM/DD/YY", Bit(Command::kExport), "only entries dated on or after that day"},
    {"--out", "PATH", Bit(Command::kExport),
     "write to the file PATH, or to PATH/AREA<N>.<ext> per area"},
    {"--utf8", "", Bit(Command::kExport), "the text list in UTF-8 (not code page 437)"},
    {"--by", "RULE", Bit(Command::kDupes), "name (the default) or content"},
}};

// HelpLines puts "Usage: " or seven blanks before each entry and breaks the long ones at blanks.
// It takes the continuation indent from the blank after the command word, so each entry needs at
// least one argument after that word.
constexpr std::string_view kSynopsis[] = {
    "vdfiles check [--area N]... [--json]",
    "vdfiles remove [--dry-run] [--catalogue | --board] [--area N] [--missing] [--before "
    "MM/DD/YY] [NAME|PATTERN]...",
    "vdfiles move [--dry-run] [--catalogue | --board] --to AREA NAME|PATTERN...",
    "vdfiles describe [--dry-run] [--catalogue | --board] NAME TEXT...",
    "vdfiles restore [--dry-run] STAMP|--last",
    "vdfiles stats [--json | --csv]",
    "vdfiles add [--dry-run] [--catalogue | --both] --area N [--list FILE] [--diz] [--uploader "
    "NAME] DIRECTORY|FILE...",
    "vdfiles export --format files-bbs|text|csv|json|html [--catalogue] [--area N]... [--since "
    "MM/DD/YY] [--out FILE|DIRECTORY] [--utf8]",
    "vdfiles dupes [--by name|content] [--json | --csv]",
};

struct ExportWord {
  std::string_view word;
  ExportFormat format;
};
constexpr std::array<ExportWord, 5> kExportFormats = {{{"files-bbs", ExportFormat::kFilesBbs},
                                                       {"text", ExportFormat::kText},
                                                       {"csv", ExportFormat::kCsv},
                                                       {"json", ExportFormat::kJson},
                                                       {"html", ExportFormat::kHtml}}};

// Writes to standard error and returns no request, so a caller can pass the result straight on as
// its own.
ParsedCommandLine UsageError(const std::string& message) {
  host::WriteStandardErrorLine(std::string(kProgram) + ": " + message);
  host::WriteStandardErrorLine("Try 'vdfiles --help' for more information.");
  return ParsedCommandLine{std::nullopt, common::kUsageExitCode};
}

// Digits alone are accepted, so a sign or a blank is refused. The length limit comes before
// std::stol, which would throw on a number too long for a long. "00012" gives 12; "65536" passes
// the length check and fails the range check.
std::optional<std::uint16_t> AreaNumber(std::string_view text) {
  if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != text.npos) {
    return std::nullopt;
  }
  const long value = std::stol(std::string(text));
  if (value > 65535) return std::nullopt;
  return static_cast<std::uint16_t>(value);
}

// The pointer leads into the constant table, so it stays valid for the whole run. Names must match
// in full; abbreviations are not known.
const OptionSpec* FindOption(std::string_view name) {
  for (const OptionSpec& option : kOptions) {
    if (option.name == name) return &option;
  }
  return nullptr;
}

// Takes one option's value into the request; an error message, or empty when it was taken.
std::string TakeOption(const OptionSpec& option, const std::string& value, Request* request,
                       bool* formatGiven) {
  // An option added to kOptions needs a branch here as well. Without one it would reach the empty
  // return at the end and be accepted without any effect.
  const std::string_view name = option.name;
  if (name == "--config") {
    request->configFile = value;
  } else if (name == "--dir") {
    // The first "=" splits the value, so a path may hold further ones: "5=C:\A=B" gives area 5 and
    // "C:\A=B".
    const std::size_t equals = value.find('=');
    const std::optional<std::uint16_t> area =
        equals == std::string::npos ? std::nullopt : AreaNumber(value.substr(0, equals));
    // The area is tested first because without an "=" equals is npos, and adding 1 would wrap to
    // 0. "=C:\X" fails for its empty number, "5=" for its empty path.
    if (!area || equals + 1 >= value.size()) return "--dir needs N=PATH, not '" + value + "'";
    request->directories.push_back({*area, value.substr(equals + 1)});
  } else if (name == "--area" || name == "--to") {
    const std::optional<std::uint16_t> area = AreaNumber(value);
    if (!area) return std::string(name) + " needs an area number (0 to 65535), not '" + value + "'";
    if (name == "--to") {
      if (request->toArea) return "--to may be given once";
      request->toArea = area;
    } else {
      // Check and export collect several areas; the other commands that take --area, remove and
      // add, work on one. This relies on request->command being set before any option is taken.
      if (request->command != Command::kCheck && request->command != Command::kExport &&
          !request->areas.empty()) {
        return "--area may be given once here";
      }
      request->areas.push_back(*area);
    }
  } else if (name == "--before") {
    request->before = common::ParseShortDate(value);
    if (!request->before) return "--before needs a date MM/DD/YY, not '" + value + "'";
  } else if (name == "--catalogue" || name == "--board") {
    const TableChoice choice =
        name == "--catalogue" ? TableChoice::kCatalogueOnly : TableChoice::kBoardOnly;
    // kBoth stands here for "nothing chosen yet", so the first of the two options passes, the same
    // one again is harmless, and the other one is refused.
    if (request->tables != TableChoice::kBoth && request->tables != choice) {
      return "--catalogue and --board exclude each other";
    }
    // Can only concern --catalogue: --both belongs to add, and add does not take --board.
    if (request->bothGiven) return "--catalogue and --both exclude each other";
    request->tables = choice;
  } else if (name == "--json" || name == "--csv") {
    if (*formatGiven) return "--json and --csv exclude each other";
    *formatGiven = true;
    request->format = name == "--json" ? OutputFormat::kJson : OutputFormat::kCsv;
  } else if (name == "--both") {
    // The same conflict as in the --catalogue branch, caught here when --both comes second.
    if (request->tables == TableChoice::kCatalogueOnly) {
      return "--catalogue and --both exclude each other";
    }
    // A flag of its own is needed because tables == kBoth already means that no choice was made.
    // TakeOperands turns the flag into the final choice for add.
    request->bothGiven = true;
  } else if (name == "--list") {
    request->listFile = value;
  } else if (name == "--diz") {
    request->diz = true;
  } else if (name == "--uploader") {
    if (value.empty()) return "--uploader needs a name";
    request->uploader = value;
  } else if (name == "--format") {
    const auto known = std::find_if(kExportFormats.begin(), kExportFormats.end(),
                                    [&](const ExportWord& word) { return word.word == value; });
    if (known == kExportFormats.end()) {
      return "--format needs files-bbs, text, csv, json or html, not '" + value + "'";
    }
    // Stays unset when the option is missing, which is how TakeOperands notices that export has no
    // format.
    request->exportFormat = known->format;
  } else if (name == "--since") {
    request->since = common::ParseShortDate(value);
    if (!request->since) return "--since needs a date MM/DD/YY, not '" + value + "'";
  } else if (name == "--out") {
    if (value.empty()) return "--out needs a file or a directory";
    request->out = value;
  } else if (name == "--utf8") {
    request->utf8 = true;
  } else if (name == "--by") {
    // Both words are checked first, so the choice below can treat whatever is not "name" as
    // "content".
    if (value != "name" && value != "content") {
      return "--by needs name or content, not '" + value + "'";
    }
    request->dupeRule = value == "name" ? DupeRule::kName : DupeRule::kContent;
  } else if (name == "--missing") {
    request->missing = true;
  } else if (name == "--last") {
    request->last = true;
  } else if (name == "--dry-run") {
    request->dryRun = true;
  }
  return {};
}

// Puts one blank between words, whatever stood between them on the command line; blanks inside a
// quoted word are kept. With from past the end the text is empty.
std::string JoinWords(const std::vector<std::string>& words, std::size_t from) {
  std::string text;
  for (std::size_t i = from; i < words.size(); ++i) {
    if (i > from) text += ' ';
    text += words[i];
  }
  return text;
}

// The words after the command, by command; an error message, or empty when they fit.
std::string TakeOperands(const std::vector<std::string>& operands, Request* request) {
  switch (request->command) {
    case Command::kAdd:
      // TakeOption lets add have one area at most, so after this check there is exactly one.
      if (request->areas.empty()) return "add needs --area N";
      if (operands.empty()) return "add needs a directory or a file";
      request->names = operands;
      // A new entry goes to the board's file database unless --catalogue or --both says more.
      if (request->bothGiven) {
        request->tables = TableChoice::kBoth;
      } else if (request->tables != TableChoice::kCatalogueOnly) {
        request->tables = TableChoice::kBoardOnly;
      }
      return {};
    case Command::kExport:
      if (!request->exportFormat) return "export needs --format";
      // The order matters: the line above has made sure that a format is present, so this one
      // compares two real formats.
      if (request->utf8 && request->exportFormat != ExportFormat::kText) {
        return "--utf8 goes with --format text only";
      }
      if (!operands.empty()) return "unexpected argument '" + operands[0] + "'";
      // Export reads one table, never both: the "nothing chosen" value kBoth becomes the board's
      // database here.
      request->tables = request->tables == TableChoice::kCatalogueOnly ? request->tables
                                                                       : TableChoice::kBoardOnly;
      return {};
    case Command::kDupes:
    case Command::kCheck:
    case Command::kStats:
      if (!operands.empty()) return "unexpected argument '" + operands[0] + "'";
      return {};
    case Command::kRemove:
      request->names = operands;
      // Refused here and not in TakeOption, since the two options may come in either order.
      if (request->missing && request->tables == TableChoice::kCatalogueOnly) {
        return "--missing applies to the board's file database only";
      }
      // Without this check a bare "remove" would go on with no condition at all to narrow the
      // entries. Any one of the four is enough, so names may be absent when an option selects.
      if (operands.empty() && request->areas.empty() && !request->before && !request->missing) {
        return "remove needs a name, a pattern, --area, --before or --missing";
      }
      return {};
    case Command::kMove:
      if (!request->toArea) return "move needs --to AREA";
      if (operands.empty()) return "move needs a name or a pattern";
      request->names = operands;
      return {};
    case Command::kDescribe:
      // The first word is the name and the rest is the text, so the text needs no quotes:
      // "describe A.ZIP New tool" gives "A.ZIP" and "New tool".
      if (operands.size() < 2) return "describe needs a name and a text";
      request->names = {operands[0]};
      request->description = JoinWords(operands, 1);
      return {};
    case Command::kRestore:
      // Exactly one of the two must be given: a stamp together with --last is refused, as are two
      // stamps.
      if (request->last && operands.empty()) return {};
      if (!request->last && operands.size() == 1) {
        request->stamp = operands[0];
        return {};
      }
      return "restore needs one stamp or --last";
  }
  return {};
}

}  // namespace

ParsedCommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  Request request;
  std::optional<Command> command;
  std::vector<std::pair<const OptionSpec*, std::string>> options;
  std::vector<std::string> operands;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // Only the first "--" is dropped. After it each word counts as command or operand, which is
    // how a file name that begins with "-" can be given.
    if (!optionsEnded && argument == "--") {
      optionsEnded = true;
      continue;
    }
    // A lone "-" and an empty word are too short to be options, so they are taken as command or
    // operand.
    if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
      if (!command) {
        const auto known = std::find_if(kCommands.begin(), kCommands.end(),
                                        [&](const CommandWord& c) { return c.word == argument; });
        if (known == kCommands.end()) return UsageError("unknown command '" + argument + "'");
        command = known->command;
      } else {
        operands.push_back(argument);
      }
      continue;
    }
    // Answered as soon as it is reached, so "--help" works without a command, but a wrong word
    // before it is reported first.
    if (argument == "--help") {
      for (const std::string& line : HelpLines()) host::WriteStandardOutputLine(line);
      return ParsedCommandLine{std::nullopt, 0};
    }
    if (argument == "--version") {
      host::WriteStandardOutputLine(common::VersionLine(kProgram));
      return ParsedCommandLine{std::nullopt, 0};
    }
    // Without an "=" this is npos, and substr then takes the whole word. In "--dir=5=C:\X" the
    // first "=" ends the name and leaves "5=C:\X" as the value.
    const std::size_t equals = argument.find('=');
    const std::string name = argument.substr(0, equals);
    const OptionSpec* option = FindOption(name);
    if (option == nullptr) return UsageError("unknown option '" + argument + "'");
    std::string value;
    if (option->valueName.empty()) {
      if (equals != std::string::npos) return UsageError(name + " takes no value");
    } else if (equals != std::string::npos) {
      value = argument.substr(equals + 1);
    } else if (i + 1 < arguments.size()) {
      // The next word is taken whatever it looks like, and ++i keeps the loop from reading it
      // again. In "--area --json" the value is "--json", which AreaNumber then refuses.
      value = arguments[++i];
    } else {
      return UsageError(name + " needs " + std::string(option->valueName));
    }
    options.emplace_back(option, std::move(value));
  }
  if (!command) return UsageError("no command given");
  // Must be set before the loop below, which tests the command bit and calls TakeOption.
  request.command = *command;
  // Lives outside the loop because it has to carry over from one option to the next: it lets
  // --json and --csv notice each other.
  bool formatGiven = false;
  for (const auto& [option, value] : options) {
    if (option->commands != 0 && (option->commands & Bit(request.command)) == 0) {
      return UsageError(std::string(option->name) + " does not go with this command");
    }
    if (std::string error = TakeOption(*option, value, &request, &formatGiven); !error.empty()) {
      return UsageError(error);
    }
  }
  // Comes after the options because the rules for operands depend on them: "remove" without a name
  // is fine when --before was given.
  if (std::string error = TakeOperands(operands, &request); !error.empty()) {
    return UsageError(error);
  }
  return ParsedCommandLine{std::move(request), 0};
}

std::vector<std::string> HelpLines() {
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < std::size(kSynopsis); ++i) {
    // Both prefixes are seven characters wide, so the program names stand in one column. With
    // "vdfiles " the command word then starts at 15, where the search for the next blank begins.
    // For "check" that blank is at 20 and the indent is 21.
    std::string line = std::string(i == 0 ? "Usage: " : "       ") + std::string(kSynopsis[i]);
    // A long command line goes on under its first argument, on every line it takes.
    const std::string indent(line.find(' ', 15) + 1, ' ');
    // A blank at index 79 or before ends the piece, so no piece exceeds 79 characters. Each word
    // has to fit beside the indent: for a longer one rfind would land inside the indent, and the
    // rest would never get shorter.
    while (line.size() > 79) {
      const std::size_t cut = line.rfind(' ', 79);
      lines.push_back(line.substr(0, cut));
      line = indent + line.substr(cut + 1);
    }
    lines.push_back(line);
  }
  lines.emplace_back("       vdfiles --help | --version");
  lines.emplace_back("Checks the board's file database against its area directories; removes,");
  lines.emplace_back("moves, re-describes and restores entries of it and of the door's catalogue;");
  lines.emplace_back("adds a directory's files to them, exports file lists and finds duplicates.");
  lines.emplace_back();
  lines.emplace_back("Options:");
  std::vector<std::pair<std::string, std::string_view>> rows;
  for (const OptionSpec& option : kOptions) {
    std::string column(option.name);
    if (!option.valueName.empty()) column += " " + std::string(option.valueName);
    rows.emplace_back(std::move(column), option.help);
  }
  rows.emplace_back("--help", "show this help and exit");
  rows.emplace_back("--version", "show the version and exit");
  // The width can be taken only when all rows are in, --help and --version included. The longest
  // is "--before MM/DD/YY" with 17 characters, so the help texts start after 2 + 17 + 2 = 21
  // columns.
  std::size_t width = 0;
  for (const auto& row : rows) width = std::max(width, row.first.size());
  for (auto& [column, help] : rows) {
    column.resize(width, ' ');
    lines.push_back("  " + column + "  " + std::string(help));
  }
  lines.emplace_back();
  lines.emplace_back("Names and patterns (* any run of characters, ? one character) match whole");
  lines.emplace_back("file names without regard to case. Area directories also come from");
  lines.emplace_back("VDAREAS.TXT in the current directory: one area a line, its number, blanks");
  lines.emplace_back("and a DOS path.");
  lines.emplace_back();
  lines.emplace_back("See the manual page vdfiles(1).");
  return lines;
}

}  // namespace vdfiles
