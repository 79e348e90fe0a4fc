// vdpost: posts the files the door received. See post/program.h.
#include <string_view>

#include "common/leading_options.h"
#include "common/reporting.h"
#include "host/fault.h"
#include "host/runtime.h"
#include "host/stop.h"
#include "post/program.h"

namespace {

constexpr std::string_view kSynopsis[] = {
    "vdpost [--set-aside] AREA-NUMBER AREA-DIRECTORY USE-PASSWORDS"};
// Used both in the option table and in the query in main, so the two cannot drift apart.
constexpr std::string_view kSetAsideOption = "--set-aside";
constexpr common::LeadingOption kOptions[] = {
    {kSetAsideOption, "",
     "append a line that cannot be posted or re-credited (no such account, no DOS file name) "
     "to DOWNLOAD.BAD and go on; exit status 1 when any was"},
};
constexpr common::ProgramUsage kUsage{
    "vdpost", kSynopsis,
    "Posts the files the door received into the board's file database and re-credits users "
    "for files that did not arrive.",
    kOptions};

}  // namespace

int main(int argc, char** argv) {
  // Installed before anything else, so a stop request is already handled when the run makes its
  // checks between lines.
  host::InstallStopHandlers();
  host::fault::InstallFromEnvironment();
  const common::LeadingOptionsResult taken = common::ReadCommandLine(kUsage, argc, argv);
  // An exit code here means the run ends before any posting; the command line is used only without
  // one.
  if (taken.exitCode) host::ExitProgram(*taken.exitCode);
  const common::CommandLine& commandLine = taken.commandLine;
  // RunVdpost has returned, and its local objects are gone, before EndRun receives the outcome.
  common::EndRun(post::RunVdpost(commandLine.arguments, commandLine.Has(kSetAsideOption)));
}
