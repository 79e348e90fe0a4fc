// vdsetup: the full-screen editor of the door's configuration file VD.CFG, or, with one of its
// leading options, the same settings shown, changed, exported and imported without a screen.
#include "common/leading_options.h"
#include "common/reporting.h"
#include "host/fault.h"
#include "host/runtime.h"
#include "host/stop.h"
#include "screen/display.h"
#include "setup/command_line.h"
#include "setup/editor.h"
#include "setup/headless.h"

namespace {

// A run without a screen is one short step: a stop requested meanwhile is taken once it is done.
int EndOfStep(int exitCode) {
  if (exitCode != setup::kDoneExitCode) return exitCode;
  host::SetStopRoutine(
      [] { return host::StoppedBy("vdsetup") + "; the request was carried out first"; });
  host::StopHereIfRequested();
  return exitCode;
}

}  // namespace

int main(int argc, char** argv) {
  host::InstallStopHandlers();
  host::fault::InstallFromEnvironment();
  const common::LeadingOptionsResult taken = common::ReadCommandLine(setup::Usage(), argc, argv);
  if (taken.exitCode) host::ExitProgram(*taken.exitCode);
  const common::CommandLine& commandLine = taken.commandLine;
  const setup::RequestOrMistake read = setup::ReadRequest(commandLine);
  if (!read.request) {
    setup::SayProblem(read.mistake);
    return setup::kRefusedExitCode;
  }
  if (read.request->action != setup::Action::kEditor) {
    return EndOfStep(setup::RunWithoutScreen(*read.request));
  }
  // Every wait for a key is a safe point: a stop ends the editor there, without saving.
  host::SetStopRoutine([] { return host::StoppedBy("vdsetup") + "; the settings were not saved"; });
  if (const screen::DisplayStart shown = screen::StartDisplay(); !shown.Started()) {
    common::EndRun(common::Outcome::Reported(screen::kDisplayFailureExitCode, shown.problem));
  }
  setup::EditorState state;
  const common::Outcome outcome = setup::RunEditor(&state);
  if (outcome.Failed()) common::EndRun(outcome);
  if (state.saved) {
    host::SetStopRoutine(
        [] { return host::StoppedBy("vdsetup") + " after the settings were saved"; });
  }
  host::StopHereIfRequested();
  screen::StopDisplay();
  return outcome.ExitCode();
}
