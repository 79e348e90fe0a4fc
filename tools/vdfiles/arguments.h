// The command line of vdfiles: a command word and options in the GNU style, anywhere on the line
// (--area N or --area=N, and -- before names that start with a dash), checked against what each
// command takes, so that a run never starts on an option it would ignore.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vdfiles {

enum class Command { kCheck, kRemove, kMove, kDescribe, kRestore, kStats, kAdd, kExport, kDupes };

// Which of the two tables a command works on.
enum class TableChoice { kBoth, kCatalogueOnly, kBoardOnly };

enum class OutputFormat { kText, kJson, kCsv };

// export's --format.
enum class ExportFormat { kFilesBbs, kText, kCsv, kJson, kHtml };

// dupes' --by.
enum class DupeRule { kName, kContent };

struct AreaDirectoryOption {
  std::uint16_t area = 0;
  std::string path;  // a DOS or host path
};

struct Request {
  Command command = Command::kCheck;
  std::optional<std::string> configFile;  // --config: VD.CFG elsewhere than here
  std::vector<AreaDirectoryOption> directories;
  bool dryRun = false;
  TableChoice tables = TableChoice::kBoth;
  bool bothGiven = false;            // add --both
  std::vector<std::uint16_t> areas;  // --area, repeated for check; at most one elsewhere
  bool missing = false;
  std::optional<std::uint16_t> before;  // a day number
  std::optional<std::uint16_t> toArea;
  std::vector<std::string> names;  // names and patterns; add: the directories and files
  std::string description;         // describe: the words of TEXT joined by blanks
  std::string stamp;               // restore: the stamp, or empty with last
  bool last = false;
  OutputFormat format = OutputFormat::kText;
  // add
  std::optional<std::string> listFile;  // --list
  bool diz = false;
  std::optional<std::string> uploader;
  // export
  std::optional<ExportFormat> exportFormat;
  std::optional<std::uint16_t> since;  // a day number
  std::optional<std::string> out;
  bool utf8 = false;
  // dupes
  DupeRule dupeRule = DupeRule::kName;
};

// What the command line asks for: a request to run, or a run that ends at once with an exit code
// (--help and --version: 0, after printing; a usage error: 1, after the message on standard
// error).
struct [[nodiscard]] ParsedCommandLine {
  std::optional<Request> request;
  int exitCode = 0;
};

ParsedCommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// The lines of --help.
std::vector<std::string> HelpLines();

}  // namespace vdfiles
