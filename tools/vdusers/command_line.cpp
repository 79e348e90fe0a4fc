/*
 * Turns the argument list into one Request or one message about what is wrong. ParseRequest walks
 * the arguments once: the first word that is not an option picks a rule from the command table,
 * and that rule then decides which options are known and how many operands may follow. TakeValue
 * handles options that carry a value and may move the loop's index. Operands are only collected in
 * the loop and are given their meaning after it, once their number is checked.
 */
#include "tools/vdusers/command_line.h"

#include <array>

namespace vdusers {
namespace {

constexpr std::string_view kSynopsisLines[] = {
    "vdusers [--config FILE] list [--csv | --json]",
    "vdusers [--config FILE] show NAME",
    "vdusers [--config FILE] add [--dry-run] NAME [--balance AMOUNT]",
    "vdusers [--config FILE] set [--dry-run] NAME FIELD=VALUE...",
    "vdusers [--config FILE] credit [--dry-run] NAME AMOUNT",
    "vdusers [--config FILE] remove [--dry-run] NAME",
};

struct CommandRule {
  std::string_view word;
  Command command;
  bool changes;        // takes --dry-run
  std::size_t fewest;  // operands
  std::size_t most;    // operands; set takes any number from the second on
};

// The operand counts include NAME, so set needs 2: the name and at least one assignment.
constexpr std::array kCommands = {
    CommandRule{"list", Command::kList, false, 0, 0},
    CommandRule{"show", Command::kShow, false, 1, 1},
    CommandRule{"add", Command::kAdd, true, 1, 1},
    CommandRule{"set", Command::kSet, true, 2, SIZE_MAX},
    CommandRule{"credit", Command::kCredit, true, 2, 2},
    CommandRule{"remove", Command::kRemove, true, 1, 1},
};

ParsedRequest Mistake(std::string text) { return {std::nullopt, std::move(text)}; }

// "--name=value" or "--name" followed by the value.
bool TakeValue(std::span<const std::string> arguments, std::size_t* i, std::string_view name,
               std::optional<std::string>* value, std::string* mistake) {
  const std::string& argument = arguments[*i];
  const std::string withEquals = std::string(name) + "=";
  if (argument.starts_with(withEquals)) {
    *value = argument.substr(withEquals.size());
  } else if (argument == name) {
    if (*i + 1 >= arguments.size()) {
      *mistake = std::string(name) + " needs a value";
      // True means the argument was dealt with, even if wrongly. With false the caller would reach
      // its unknown-option branch and overwrite this message.
      return true;
    }
    *value = arguments[++*i];
  } else {
    return false;
  }
  // This catches "--config=" as well as an empty argument after "--config".
  if (value->value().empty()) *mistake = std::string(name) + " needs a value";
  return true;
}

}  // namespace

// The extern declaration in the header gives this constant external linkage; a const at namespace
// scope would otherwise be local to this file.
const std::span<const std::string_view> kSynopsis(kSynopsisLines);

ParsedRequest ParseRequest(std::span<const std::string> arguments) {
  Request request;
  const CommandRule* rule = nullptr;
  std::vector<std::string> operands;
  bool optionsEnded = false;
  bool formatGiven = false;
  std::optional<std::string> config;
  std::string mistake;
  for (std::size_t i = 0; i < arguments.size() && mistake.empty(); ++i) {
    const std::string& argument = arguments[i];
    // Only two dashes make an option, so in "credit NAME -2.50" the amount is an operand and needs
    // no "--" before it.
    if (optionsEnded || !argument.starts_with("--")) {
      if (rule != nullptr) {
        operands.push_back(argument);
        continue;
      }
      for (const CommandRule& candidate : kCommands) {
        if (candidate.word == argument) rule = &candidate;
      }
      if (rule == nullptr) return Mistake("unknown command: " + argument);
      continue;
    }
    if (argument == "--") {
      optionsEnded = true;
    } else if (TakeValue(arguments, &i, "--config", &config, &mistake)) {
      request.configName = config.value_or("");
    } else if (rule != nullptr && rule->command == Command::kAdd &&
               TakeValue(arguments, &i, "--balance", &request.balance, &mistake)) {
    } else if (rule != nullptr && rule->changes && argument == "--dry-run") {
      request.dryRun = true;
    } else if (rule != nullptr && rule->command == Command::kList &&
               (argument == "--csv" || argument == "--json")) {
      // The same format given twice is refused as well.
      if (formatGiven) return Mistake("give one of --csv and --json");
      formatGiven = true;
      request.format =
          argument == "--csv" ? common::ListingFormat::kCsv : common::ListingFormat::kJson;
    } else {
      // A command's own options are known only after its word: "list --csv" is taken, while "--csv
      // list" ends up here.
      mistake =
          "unknown option " + argument + (rule == nullptr ? "" : " for " + std::string(rule->word));
    }
  }
  // Checked before the missing command, so that a lone "--config" is told about its value first.
  if (!mistake.empty()) return Mistake(mistake);
  if (rule == nullptr) return Mistake("give a command: list, show, add, set, credit or remove");
  if (operands.size() < rule->fewest || operands.size() > rule->most) {
    return Mistake(std::string(rule->word) + " takes " +
                   (rule->fewest == 0                   ? std::string("no NAME")
                    : rule->command == Command::kSet    ? std::string("NAME and FIELD=VALUE...")
                    : rule->command == Command::kCredit ? std::string("NAME and AMOUNT")
                                                        : std::string("one NAME")));
  }
  request.command = rule->command;
  if (!operands.empty()) request.name = operands[0];
  // The count check above guarantees that the second operand exists.
  if (rule->command == Command::kCredit) request.amount = operands[1];
  if (rule->command == Command::kSet) {
    for (std::size_t i = 1; i < operands.size(); ++i) {
      // The first equals sign splits: "balance=1=2" gives the value "1=2". "=5" is refused here,
      // but "fileCount=" passes with an empty value, which AccountChanges::Parse refuses.
      const std::size_t equals = operands[i].find('=');
      if (equals == std::string::npos || equals == 0) {
        return Mistake("not FIELD=VALUE: " + operands[i]);
      }
      request.assignments.push_back(
          {operands[i].substr(0, equals), operands[i].substr(equals + 1)});
    }
  }
  return {request, {}};
}

}  // namespace vdusers
