// vdterm: the terminal script generator's entry point.
#include <string_view>

#include "common/leading_options.h"
#include "host/runtime.h"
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
  const common::CommandLine commandLine = common::ReadCommandLine(kUsage, argc, argv);
  // VDTERM writes plain lines to standard output and never takes over the terminal, so clearing
  // the screen leaves it as it is: the usage text and progress lines stay in the scroll-back.
  const auto leaveScreenAsItIs = [] {};
  host::ExitProgram(term::RunVdterm(commandLine.arguments, leaveScreenAsItIs));
}
