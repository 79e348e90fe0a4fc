// VDLOAD: adds the entries of a plain-text file list to the VD file database.
#include <string_view>

#include "common/leading_options.h"
#include "host/runtime.h"
#include "host/stop.h"
#include "load/program.h"

namespace {

constexpr std::string_view kSynopsis[] = {
    "vdload LIST START-AREA NAME-COLUMN SIZE-COLUMN DATE-COLUMN DESCRIPTION-COLUMN SKIP "
    "TWO-LINES [KEYWORDS]"};
constexpr common::ProgramUsage kUsage{
    "vdload", kSynopsis, "Adds the entries of a plain-text file list to the VD file database.", {}};

}  // namespace

int main(int argc, char** argv) {
  host::InstallStopHandlers();
  const common::CommandLine commandLine = common::ReadCommandLine(kUsage, argc, argv);
  host::ExitProgram(load::RunProgram(commandLine.arguments));
}
