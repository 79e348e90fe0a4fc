// vdsetup: the full-screen editor of the door's configuration file VD.CFG. Takes no arguments.
#include "screen/display.h"
#include "setup/editor.h"

int main() {
  screen::StartDisplay();
  setup::EditorState state;
  const int exitCode = setup::RunEditor(&state);
  screen::StopDisplay();
  return exitCode;
}
