// VDLOAD: adds the entries of a plain-text file list to the VD file database.
#include "common/leading_options.h"
#include "common/reporting.h"
#include "host/fault.h"
#include "host/runtime.h"
#include "host/stop.h"
#include "load/command_line.h"
#include "load/program.h"

int main(int argc, char** argv) {
  // Installed before the command line is read, so a stop request is already handled while the
  // options are being worked out.
  host::InstallStopHandlers();
  host::fault::InstallFromEnvironment();
  const common::LeadingOptionsResult taken = common::ReadCommandLine(load::Usage(), argc, argv);
  if (taken.exitCode) host::ExitProgram(*taken.exitCode);
  const common::CommandLine& commandLine = taken.commandLine;
  const load::RequestOrMistake read = load::ReadRequest(commandLine);
  // The next line dereferences read.request, which is empty after a mistake, so this relies on
  // EndRun not returning.
  if (!read.request) common::EndRun(common::Outcome::Usage("vdload: " + read.mistake));
  common::EndRun(load::RunProgram(*read.request));
}
