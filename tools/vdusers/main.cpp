// vdusers: lists, shows, adds and changes the door's user accounts (see vdusers(1)).
#include <string>
#include <vector>

#include "common/leading_options.h"
#include "common/outcome.h"
#include "host/fault.h"
#include "host/runtime.h"
#include "host/stop.h"
#include "tools/vdusers/command_line.h"
#include "tools/vdusers/commands.h"

namespace {

constexpr common::LeadingOption kOptions[] = {
    {"--config", "FILE", "read FILE instead of VD.CFG in the current directory"},
};
constexpr std::string_view kNotes[] = {
    "NAME is written first name first, as in DOWNLOAD.DAT. FIELD is one of",
    "fileCount, byteCount, balance, amountCharged. Money is a decimal (2.50, -0.25).",
    "--dry-run shows the account as the change would leave it and writes nothing.",
    "Exit status: 0 done, 1 usage, no such account or a value refused, 2 failure.",
};
const common::ProgramUsage kUsage{
    "vdusers", vdusers::kSynopsis,
    "Lists, shows, adds, changes and removes the door's user accounts.", kOptions, kNotes};

}  // namespace

// The command line is read in two passes: ReadCommandLine takes the options in front and may
// already settle the exit status, then ParseRequest turns the words into a Request. Nothing is
// returned from here, since the run ends through ExitProgram or EndRunOnConsole.
int main(int argc, char** argv) {
  host::InstallStopHandlers();
  host::fault::InstallFromEnvironment();
  const common::LeadingOptionsResult taken = common::ReadCommandLine(kUsage, argc, argv);
  if (taken.exitCode) host::ExitProgram(*taken.exitCode);
  const common::CommandLine& commandLine = taken.commandLine;
  // The options go back in front of the remaining arguments as plain words, so `--config A.CFG
  // list` reaches ParseRequest as three words. An option without a value adds just its name.
  std::vector<std::string> arguments;
  for (const common::GivenOption& option : commandLine.options) {
    arguments.push_back(option.name);
    if (!option.value.empty()) arguments.push_back(option.value);
  }
  arguments.insert(arguments.end(), commandLine.arguments.begin(), commandLine.arguments.end());
  const vdusers::ParsedRequest parsed = vdusers::ParseRequest(arguments);
  if (!parsed.request) {
    // This call has to end the run, because the code below it dereferences parsed.request, which
    // is empty here.
    common::EndRunOnConsole(vdusers::Refused("vdusers: " + parsed.mistake +
                                             "\nTry `vdusers --help' for the command lines."));
  }
  const vdusers::Outcome outcome = vdusers::RunCommand(*parsed.request);
  // A listing is the command's result: one that a full disk took only a part of is a failure.
  const host::IoError lost = host::StandardOutputLoss();
  // A command that failed keeps its own message; lost output replaces the outcome just when the
  // command itself did not fail.
  if (!outcome.Failed() && lost != host::IoError::kOk) {
    common::EndRunOnConsole(vdusers::Failed("vdusers: the output could not be written in full: " +
                                            host::DescribeIoError(lost)));
  }
  common::EndRunOnConsole(outcome);
}
