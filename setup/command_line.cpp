/*
 * Supplies the usage text and turns an already split command line into one Request or a message.
 * ReadRequest goes through the leading options first, noting the configuration file and the
 * action, and then judges the remaining arguments by that action: --set takes them as more
 * settings, the editor tolerates them, the other actions refuse them. Whether a key exists or a
 * value is acceptable is not decided here; settings are passed on as typed.
 */
#include "setup/command_line.h"

#include <algorithm>
#include <string_view>

#include "setup/ascii_config.h"
#include "setup/setting_rules.h"

namespace setup {
namespace {

constexpr std::string_view kConfigOption = "--config";

constexpr std::string_view kSynopsis[] = {
    "vdsetup",
    "vdsetup [--config FILE] --show | --get KEY",
    "vdsetup [--config FILE] --export FILE | --import FILE",
    "vdsetup [--config FILE] --set KEY=VALUE [KEY=VALUE ...]",
};

constexpr common::LeadingOption kOptions[] = {
    {kConfigOption, "FILE", "use FILE instead of VD.CFG (with one of the options below)"},
    {"--show", "", "print the twelve settings as the export writes them"},
    {"--get", "KEY", "print the value of one setting"},
    {"--set", "KEY=VALUE", "change settings and save; more KEY=VALUE may follow"},
    {"--export", "FILE", "write the ASCII FILE as the menu's Export does"},
    {"--import", "FILE", "read the ASCII FILE as the menu's Import does, and save"},
};

struct ActionOption {
  std::string_view name;
  Action action;
};
// Has no row for --config, which ReadRequest handles before it searches here. An option added to
// kOptions but not to this table would be skipped by ReadRequest without any effect.
constexpr ActionOption kActionOptions[] = {
    {"--show", Action::kShow},     {"--get", Action::kGet},       {"--set", Action::kSet},
    {"--export", Action::kExport}, {"--import", Action::kImport},
};

constexpr std::string_view kOneAction = "give one of --show, --get, --set, --export and --import";

// The settings and their rules, then what the options do beyond their one line.
std::vector<std::string> NoteLines() {
  std::vector<std::string> lines = {
      "Settings (KEY in any case) and the values --set takes, as the entry screens do:"};
  for (const common::ConfigField& field : common::kConfigFields) {
    std::string line = "  " + std::string(field.key);
    // The 2 is the indent, so the rules line up from column 18 for keys of up to 15 characters.
    line.resize(2 + kAsciiKeyWidth, ' ');
    lines.push_back(line + SettingRule(field));
  }
  lines.insert(
      lines.end(),
      {
          "Paths are stored in upper case. --set saves only when every key and value is",
          "taken, through a scratch file and a rename; without the file it starts from the",
          "defaults. --import replaces every setting, as the menu's Import does: a setting",
          "the file lacks becomes 0 or empty, a line with an unknown key or no value is",
          "skipped, and a number that cannot be read becomes 0.",
          "--show and --get print as the export writes: the key in 15 columns, the value.",
          "Exit status: 0 done; 1 a usage mistake or a refused key or value (nothing is",
          "changed); 2 a file that could not be read or written, with the reason.",
      });
  return lines;
}

bool IsOwnOption(std::string_view argument) {
  return std::any_of(
      std::begin(kOptions), std::end(kOptions),
      [argument](const common::LeadingOption& option) { return option.name == argument; });
}

// An argument left after the leading options that looks like an option.
std::string MisplacedOption(std::string_view argument) {
  // After "--set A=1 B=2" a following --show is known but too late, while --other is reported as
  // unknown.
  if (IsOwnOption(argument)) {
    return std::string(argument) + " must come before the settings of --set";
  }
  return "unknown option " + std::string(argument);
}

// A mistake carries no request, and a good request carries an empty text, so callers can test the
// optional alone.
RequestOrMistake Mistake(std::string text) { return {std::nullopt, std::move(text)}; }

}  // namespace

// Built on the first call and kept until the program ends. The order of the three statics matters:
// notes holds views into the strings of noteLines, which therefore must exist first and never
// change afterwards.
const common::ProgramUsage& Usage() {
  static const std::vector<std::string> noteLines = NoteLines();
  static const std::vector<std::string_view> notes(noteLines.begin(), noteLines.end());
  static const common::ProgramUsage usage{
      "vdsetup", kSynopsis,
      "Edits the door's VD.CFG full screen, or without a screen by the options below.", kOptions,
      notes};
  return usage;
}

RequestOrMistake ReadRequest(const common::CommandLine& commandLine) {
  Request request;
  bool configGiven = false;
  // Refers to the name in kActionOptions. It is set together with request.action and stays empty
  // while that is still kEditor.
  std::string_view actionName;
  for (const common::GivenOption& option : commandLine.options) {
    if (option.name == kConfigOption) {
      if (configGiven) return Mistake("--config is given twice");
      if (option.value.empty()) return Mistake("--config needs a file name");
      configGiven = true;
      request.configName = option.value;
      continue;
    }
    const auto found =
        std::find_if(std::begin(kActionOptions), std::end(kActionOptions),
                     [&option](const ActionOption& action) { return action.name == option.name; });
    if (found == std::end(kActionOptions)) continue;  // --help and --version never get here
    const bool anotherSet = found->action == Action::kSet && request.action == Action::kSet;
    // Only --set may be repeated, each time adding a setting. A second --show gives "--show is
    // given twice"; --show after --get gives "--get and --show do not go together", followed by
    // the list of actions.
    if (request.action != Action::kEditor && !anotherSet) {
      if (actionName == found->name) return Mistake(option.name + " is given twice");
      return Mistake(std::string(actionName) + " and " + option.name +
                     " do not go together: " + std::string(kOneAction));
    }
    request.action = found->action;
    actionName = found->name;
    switch (found->action) {
      case Action::kGet:
        request.key = option.value;
        break;
      case Action::kSet:
        request.settings.push_back(option.value);
        break;
      case Action::kExport:
      case Action::kImport:
        if (option.value.empty()) return Mistake(option.name + " needs a file name");
        request.fileName = option.value;
        break;
      case Action::kEditor:
      case Action::kShow:
        break;
    }
  }

  const std::vector<std::string>& rest = commandLine.arguments;
  switch (request.action) {
    case Action::kEditor:
      // RunEditor opens VD.CFG by its fixed name, so a --config without an action would have no
      // effect; it is refused instead of being ignored.
      if (configGiven)
        return Mistake("--config goes with an option that needs no screen: " +
                       std::string(kOneAction));
      // The editor ignores its arguments, but an option it does not know is a mistake.
      if (!rest.empty() && rest.front().starts_with("--")) {
        return Mistake("unknown option " + rest.front());
      }
      break;
    case Action::kSet:
      for (const std::string& argument : rest) {
        // Once a plain setting has ended the leading options, a later --set arrives here as an
        // ordinary argument. Skipping it lets the setting behind it be added in its turn.
        if (argument == "--set") continue;  // "--set A=1 B=2 --set C=3" means what it says
        if (argument.starts_with("--")) return Mistake(MisplacedOption(argument));
        request.settings.push_back(argument);
      }
      break;
    default:
      // One leftover is enough to refuse the command line, and only the first is named: "--get KEY
      // extra more" reports "unexpected argument extra".
      if (!rest.empty()) {
        return Mistake(rest.front().starts_with("--") ? MisplacedOption(rest.front())
                                                      : "unexpected argument " + rest.front());
      }
      break;
  }
  return {std::move(request), {}};
}

}  // namespace setup
