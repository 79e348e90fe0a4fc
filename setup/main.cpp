// vdsetup: the full-screen editor of the door's configuration file VD.CFG. Takes no arguments
// besides --version and --help; any others are ignored.
#include <string_view>

#include "common/leading_options.h"
#include "screen/display.h"
#include "setup/editor.h"

namespace {

constexpr std::string_view kSynopsis[] = {"vdsetup"};
constexpr common::ProgramUsage kUsage{
    "vdsetup",
    kSynopsis,
    "Edits the door's configuration file VD.CFG in the current directory, full screen.",
    {}};

}  // namespace

int main(int argc, char** argv) {
  common::ReadCommandLine(kUsage, argc, argv);  // answers --version and --help; the rest is ignored
  screen::StartDisplay();
  setup::EditorState state;
  const int exitCode = setup::RunEditor(&state);
  screen::StopDisplay();
  return exitCode;
}
