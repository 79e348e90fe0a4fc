// vdsetup: the full-screen editor of the door's configuration file VD.CFG, or, with one of its
// leading options, the same settings shown, changed, exported and imported without a screen.
#include "common/leading_options.h"
#include "screen/display.h"
#include "setup/command_line.h"
#include "setup/editor.h"
#include "setup/headless.h"

int main(int argc, char** argv) {
  const common::CommandLine commandLine = common::ReadCommandLine(setup::Usage(), argc, argv);
  const setup::RequestOrMistake read = setup::ReadRequest(commandLine);
  if (!read.request) {
    setup::SayProblem(read.mistake);
    return setup::kRefusedExitCode;
  }
  if (read.request->action != setup::Action::kEditor) {
    return setup::RunWithoutScreen(*read.request);
  }
  screen::StartDisplay();
  setup::EditorState state;
  const int exitCode = setup::RunEditor(&state);
  screen::StopDisplay();
  return exitCode;
}
