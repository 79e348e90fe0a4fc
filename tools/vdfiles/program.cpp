#include "tools/vdfiles/program.h"

#include "host/io_error.h"
#include "host/runtime.h"
#include "host/stop.h"
#include "tools/vdfiles/commands.h"

namespace vdfiles {
namespace {

CommandResult RunCommand(RunContext& context) {
  switch (context.request.command) {
    case Command::kCheck:
      return RunCheck(context);
    case Command::kStats:
      return RunStats(context);
    case Command::kRemove:
      return RunRemove(context);
    case Command::kMove:
      return RunMove(context);
    case Command::kDescribe:
      return RunDescribe(context);
    case Command::kRestore:
      return RunRestore(context);
    case Command::kAdd:
      return RunAdd(context);
    case Command::kExport:
      return RunExport(context);
    case Command::kDupes:
      return RunDupes(context);
  }
  return kExitFailed;
}

// A command whose result is its listing: one that a full disk took only a part of failed, where
// a reader that went away (`| head`) stopped reading on purpose.
int AfterListing(int exitCode) {
  const host::IoError lost = host::StandardOutputLoss();
  if (lost == host::IoError::kOk || exitCode == kExitFailed) return exitCode;
  host::WriteStandardErrorLine("vdfiles: the output could not be written in full: " +
                               host::DescribeIoError(lost));
  return kExitFailed;
}

}  // namespace

int RunVdfiles(const std::vector<std::string>& arguments) {
  ParsedCommandLine parsed = ParseCommandLine(arguments);
  if (!parsed.request) return parsed.exitCode;
  RunContext context;
  context.request = std::move(*parsed.request);
  // Until a command changes something, a stop only ends the reading.
  host::SetStopRoutine([] { return host::StoppedBy("vdfiles") + "; nothing was changed"; });
  BoardLookup lookup = FindBoard(context.request.configFile);
  if (!lookup.board) return Report(Problem::Failed(lookup.error));
  context.board = std::move(*lookup.board);
  std::string error;
  if (!context.areas.Load(context.request.directories, &error)) {
    return Report(Problem::Refused(error));
  }
  const CommandResult result = RunCommand(context);
  host::StopHereIfRequested();
  host::SetStopRoutine(nullptr);
  if (const Problem* problem = std::get_if<Problem>(&result)) return Report(*problem);
  return AfterListing(std::get<int>(result));
}

}  // namespace vdfiles
