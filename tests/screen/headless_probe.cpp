// Starts the display like a program and exercises it, so that a test can read what reaches
// standard output when it is not a terminal.
#include <string>

#include "host/runtime.h"
#include "screen/console.h"
#include "screen/display.h"
#include "screen/keyboard.h"

int main() {
  if (const screen::DisplayStart shown = screen::StartDisplay(); !shown.Started()) {
    host::WriteStandardErrorLine(shown.problem);
    return screen::kDisplayFailureExitCode;
  }
  screen::ClearScreen();
  screen::WriteAt(5, 10, "first text", 0x0F);
  screen::ClearScreen();
  screen::WriteAt(1, 1, "second text", 0x07);
  screen::ConsoleWrite("part ");
  screen::ConsoleWriteLine("of a line");
  const bool pressed = screen::KeyPressed();
  const auto waited = screen::WaitForKey(546);
  const screen::Key key = screen::ReadKey();
  screen::WriteAt(
      2, 1,
      std::string("keys: ") + (pressed || waited || key != screen::keys::kNone ? "some" : "none"),
      0x07);
  return 0;
}
