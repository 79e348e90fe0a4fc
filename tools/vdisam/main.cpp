// vdisam: `check NAME`, `dump NAME [--index N]`, `list NAME ...`, `rebuild [--salvage] NAME`,
// `script FILE` (see the README and vdisam(1)).
#include <string>
#include <string_view>
#include <vector>

#include "common/leading_options.h"
#include "common/outcome.h"
#include "host/fault.h"
#include "host/runtime.h"
#include "host/stop.h"
#include "tools/vdisam/dump.h"
#include "tools/vdisam/list.h"
#include "tools/vdisam/rebuild.h"
#include "tools/vdisam/script.h"

namespace {

constexpr std::string_view kSynopsis[] = {
    "vdisam check [--all] NAME", "vdisam dump NAME [--index N]",
    "vdisam list NAME [--index N] [--csv | --json]", "vdisam rebuild [--salvage] NAME",
    "vdisam script FILE|-"};
constexpr std::string_view kNotes[] = {
    "Script lines, one engine operation each (keys and records in hex):",
    "  init exit create open close lock unlock addrec addvar getrec putrec",
    "  delrec RECNO, addkey KEYNR RECNO HEX, delkey KEYNR RECNO HEX,",
    "  findkey searchkey; each answers ok or error CODE."};
constexpr common::ProgramUsage kUsage{
    "vdisam",
    kSynopsis,
    "Checks, lists, repairs and drives the ISAM tables of the board and the door.",
    {},
    kNotes};

// The same command forms stand in kSynopsis as well, so a change to a command's words has to be
// made in both places.
common::Outcome Usage() {
  return common::Outcome::Usage(
      "usage: vdisam check [--all] NAME | vdisam dump NAME [--index N] | vdisam list NAME [--index "
      "N] "
      "[--csv | --json] | vdisam rebuild [--salvage] NAME | vdisam script FILE|-");
}

common::Outcome Run(const std::vector<std::string>& arguments) {
  const std::size_t count = arguments.size();
  // Rebuild is taken before the word count is checked, so a bare `vdisam rebuild` reaches
  // RunRebuild and gets that command's own usage line and exit code 1. It also has to come before
  // the stop routine below, whose message says that the table was only read.
  if (count >= 1 && arguments[0] == "rebuild") {
    return common::Outcome::Done(vdisam::RunRebuild(std::span(arguments).subspan(1)));
  }
  if (count < 2) return Usage();
  const std::string& command = arguments[0];
  if (command == "script" && count == 2) return vdisam::RunScript(arguments[1]);
  // check, list and dump only read: a stop is taken between two records of a dump, or at the end.
  host::SetStopRoutine([] { return host::StoppedBy("vdisam") + "; the table was only read"; });
  // A stop that has been requested by now replaces the command's exit code, whatever that code
  // was.
  const auto readOnly = [](int exitCode) {
    if (common::Outcome stop = common::StopIfRequested(); stop.Failed()) return stop;
    return common::Outcome::Done(exitCode);
  };
  // A listing is the run's result: one that a full disk took only a part of is a failure, where
  // a reader that went away (`| head`) stopped reading on purpose.
  const auto listing = [&readOnly](int exitCode) {
    // Lost output only turns success into exit code 2. A command that already failed keeps its own
    // code, and no second message is written for it.
    const host::IoError lost = host::StandardOutputLoss();
    if (exitCode != 0 || lost == host::IoError::kOk) return readOnly(exitCode);
    host::WriteStandardErrorLine("vdisam: the listing could not be written in full: " +
                                 host::DescribeIoError(lost));
    return readOnly(2);
  };
  // A failed outcome passes through untouched, since it has no exit code of its own to weigh
  // against lost output.
  const auto dumped = [&listing](const common::Outcome& outcome) {
    return outcome.Failed() ? outcome : listing(outcome.ExitCode());
  };
  if (command == "check" && count == 2 && arguments[1] != "--all") {
    return readOnly(vdisam::RunCheck(arguments[1], false));
  }
  // Comparing the two tests with != accepts exactly one --all, before or after the name. `check
  // --all --all` and `check A B` both fall through to the usage message.
  if (command == "check" && count == 3 && (arguments[1] == "--all") != (arguments[2] == "--all")) {
    return readOnly(vdisam::RunCheck(arguments[arguments[1] == "--all" ? 2 : 1], true));
  }
  if (command == "list") return listing(vdisam::RunList(std::span(arguments).subspan(1)));
  if (command == "dump" && count == 2) return dumped(vdisam::RunDump(arguments[1], 0));
  if (command == "dump" && count == 4 && arguments[2] == "--index") {
    // The order of these tests matters: std::stoi throws on text without digits and on overflow,
    // so it runs last, on one or two digits. The range is thus 1 to 99: "07" gives index 7, while
    // "0", "100" and "-1" give the usage message. An index of 0 is what a dump without --index
    // passes.
    const std::string& text = arguments[3];
    if (text.empty() || text.size() > 2 ||
        text.find_first_not_of("0123456789") != std::string::npos || std::stoi(text) < 1) {
      return Usage();
    }
    return dumped(vdisam::RunDump(arguments[1], std::stoi(text)));
  }
  return Usage();
}

}  // namespace

int main(int argc, char** argv) {
  host::InstallStopHandlers();
  host::fault::InstallFromEnvironment();
  const common::LeadingOptionsResult taken = common::ReadCommandLine(kUsage, argc, argv);
  if (taken.exitCode) host::ExitProgram(*taken.exitCode);
  const common::CommandLine& commandLine = taken.commandLine;
  common::EndRunOnConsole(Run(commandLine.arguments));
}
