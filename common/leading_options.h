// Options a sysop may put in front of a program's DOS command line: --version, --help, and each
// program's own. They are taken only while they lead the command line and only when the program
// knows them, so every command line the door or the board gives keeps its meaning.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace common {

// One option a program takes in front of its command line, besides --version and --help.
struct LeadingOption {
  std::string_view name;         // "--dry-run"
  std::string_view valueName;    // "FILE" when the next argument is the option's value; else empty
  std::string_view description;  // one line for --help
};

// What --help and --version tell about a program.
struct ProgramUsage {
  std::string_view program;                      // "vdload"
  std::span<const std::string_view> synopsis;    // command lines, each starting with the program
  std::string_view summary;                      // one line on what the program does
  std::span<const LeadingOption> options;        // the program's own leading options
  std::span<const std::string_view> notes = {};  // lines after the options, for what they need
};

struct GivenOption {
  std::string name;
  std::string value;  // empty for an option without a value
};

// A command line with its leading options taken off.
struct CommandLine {
  std::vector<GivenOption> options;    // in the order given
  std::vector<std::string> arguments;  // the DOS command line that follows them

  bool Has(std::string_view name) const;
  // The value of the last occurrence of the option, if it was given.
  std::optional<std::string> Value(std::string_view name) const;
};

// Either the command line to run with, or the exit code of a run that has already ended
// (--version, --help, an option that lacks its value).
struct [[nodiscard]] LeadingOptionsResult {
  std::optional<int> exitCode;
  CommandLine commandLine;
};

inline constexpr int kUsageExitCode = 1;

// Takes the leading options off the arguments. --version prints "PROGRAM (Vandrel companion
// suite) VERSION", --help the usage; both end the run with 0. An option that lacks its value,
// and an argument starting with "--" that the program does not know where the options stand,
// are reported on standard error (the latter with the list of known options) and end the run
// with the usage exit code.
[[nodiscard]] LeadingOptionsResult TakeLeadingOptions(const ProgramUsage& usage,
                                                      std::vector<std::string> arguments);

// TakeLeadingOptions on main()'s arguments. Where it gives an exit code, `main` ends the run with
// it at once.
[[nodiscard]] LeadingOptionsResult ReadCommandLine(const ProgramUsage& usage, int argc,
                                                   char** argv);

// The lines --version and --help print.
std::string VersionLine(std::string_view program);
std::vector<std::string> HelpLines(const ProgramUsage& usage);

}  // namespace common
