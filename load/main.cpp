// VDLOAD: adds the entries of a plain-text file list to the VD file database.
#include "common/leading_options.h"
#include "host/fault.h"
#include "host/runtime.h"
#include "host/stop.h"
#include "load/command_line.h"
#include "load/program.h"

int main(int argc, char** argv) {
  host::InstallStopHandlers();
  host::fault::InstallFromEnvironment();
  const common::CommandLine commandLine = common::ReadCommandLine(load::Usage(), argc, argv);
  const load::RequestOrMistake read = load::ReadRequest(commandLine);
  if (!read.request) {
    host::WriteStandardErrorLine("vdload: " + read.mistake);
    host::ExitProgram(common::kUsageExitCode);
  }
  host::ExitProgram(load::RunProgram(*read.request));
}
