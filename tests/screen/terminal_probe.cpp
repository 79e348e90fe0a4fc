// Runs the screen layer in a real terminal for the tmux test: draws a framed window, then shows
// the code of every key read (and the cell of every click) until q is typed.
#include <cstdio>
#include <string>

#include "host/runtime.h"
#include "screen/cells.h"
#include "screen/display.h"
#include "screen/keyboard.h"
#include "screen/window.h"

int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == "leave") {
    // A program that reports progress and ends: its last screen stays behind.
    if (const screen::DisplayStart shown = screen::StartDisplay({.leaveLastScreen = true});
        !shown.Started()) {
      host::WriteStandardErrorLine(shown.problem);
      return screen::kDisplayFailureExitCode;
    }
    screen::WriteAt(3, 5, "first line", 0x07);
    screen::DrawText(10, 10, "last words \xC9\xCD\xBB", 0x1F);  // drawn, not yet shown
    return 0;
  }
  if (const screen::DisplayStart shown = screen::StartDisplay(); !shown.Started()) {
    host::WriteStandardErrorLine(shown.problem);
    return screen::kDisplayFailureExitCode;
  }
  screen::SetBlink(false);
  screen::SetMouseCursor(0x04, 0x4F);
  screen::ShowMouseCursor(true);
  screen::FillArea(screen::Rect{1, 1, 80, 24}, 0xB0, 0x07);
  screen::Window window(screen::Rect{10, 10, 70, 12});
  window.SetTitle("   Window Display   ");
  if (window.Open() != screen::ScreenError::kNone) return 1;
  window.WriteAt(2, 2, "probe ready \x18\x19\x1A\x1B \x04 \xE9", screen::ColourRole::kWindowText);
  screen::DrawText(25, 80, "Z", 0x0F);  // the last cell of the screen
  for (;;) {
    const screen::Key key = screen::ReadKey();
    if (key == screen::keys::kNone || key == screen::CharKey('q')) break;
    char text[64];
    if (key == screen::keys::kMouseLeft) {
      std::snprintf(text, sizeof text, "click %d %d   ", screen::MousePosition().row,
                    screen::MousePosition().column);
    } else {
      std::snprintf(text, sizeof text, "key %04X      ", key);
    }
    screen::WriteAt(25, 1, text, 0x0F);
  }
  host::ExitProgram(0);
}
