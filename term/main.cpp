// vdterm: the terminal script generator's entry point.
#include <string_view>

#include "common/leading_options.h"
#include "common/outcome.h"
#include "host/fault.h"
#include "host/runtime.h"
#include "host/stop.h"
#include "term/vdterm.h"

namespace {

constexpr std::string_view kSynopsis[] = {"vdterm CONFIG QMODEM|PCPLUS"};
constexpr common::ProgramUsage kUsage{
    "vdterm",
    kSynopsis,
    "Writes a QMODEM or PCPLUS script that types the names of a file list to a remote system.",
    {}};

}  // namespace

int main(int argc, char** argv) {
  host::InstallStopHandlers();
  host::fault::InstallFromEnvironment();
  const common::LeadingOptionsResult taken = common::ReadCommandLine(kUsage, argc, argv);
  if (taken.exitCode) host::ExitProgram(*taken.exitCode);
  const common::CommandLine& commandLine = taken.commandLine;
  // VDTERM writes plain lines to standard output and never takes over the terminal, so clearing
  // the screen leaves it as it is: the usage text and progress lines stay in the scroll-back.
  const auto leaveScreenAsItIs = [] {};
  // The whole run is one unit of work: a stop requested meanwhile is taken once the script is
  // complete (the run's own failures end it as they always did).
  const common::Outcome outcome = term::RunVdterm(commandLine.arguments, leaveScreenAsItIs);
  if (outcome.kind() == common::Outcome::Kind::kDone && outcome.ExitCode() == 0) {
    host::SetStopRoutine(
        [] { return host::StoppedBy("vdterm") + "; the script was written in full first"; });
    if (common::Outcome stop = common::StopIfRequested(); stop.Failed()) {
      common::EndRunOnConsole(stop);
    }
  }
  common::EndRunOnConsole(outcome);
}
