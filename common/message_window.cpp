/*
 * Shows one message in a framed window, for a set time or until a key, and then puts the cursor
 * back. ShowMessageWindow guides the whole course, while OpenMessageWindow only draws, so its
 * caller decides how long the window lives and when the screen is refreshed.
 */
#include "common/message_window.h"

#include "host/runtime.h"
#include "screen/cells.h"
#include "screen/display.h"
#include "screen/keyboard.h"

namespace common {
namespace {

constexpr std::size_t kMessageField = 60;
// The empty line comes first, so the message stands on the middle row of the interior.
constexpr int kMessageRow = 2;

}  // namespace

std::string MessageWindowLine(std::string_view message) {
  if (message.size() >= kMessageField) return std::string(message);
  // An odd blank goes to the right: a message of 5 characters gets 27 blanks before it and 28
  // after.
  const std::size_t before = (kMessageField - message.size()) / 2;
  std::string line(before, ' ');
  line += message;
  line.append(kMessageField - line.size(), ' ');
  return line;
}

screen::ScreenError OpenMessageWindow(screen::Window* window, std::string_view message,
                                      bool waitsForKey) {
  window->SetTitle(kMessageWindowTitle);
  if (waitsForKey) window->SetBottomText(kMessageWindowKeyPrompt);
  if (const screen::ScreenError error = window->Open(); error != screen::ScreenError::kNone) {
    return error;
  }
  const std::string line = MessageWindowLine(message);
  const std::uint8_t attribute = window->Attribute(screen::ColourRole::kWindowText);
  // A line wider than the interior runs on into the next row, as on the text screen.
  const std::size_t width = static_cast<std::size_t>(window->Interior().Width());
  int row = kMessageRow;
  // Text that would run past the last interior row is dropped.
  for (std::size_t start = 0; start < line.size() && row <= window->Interior().Height();
       start += width, ++row) {
    window->WriteAt(row, 1, std::string_view(line).substr(start, width), attribute);
  }
  screen::ShowCursor(false);
  return screen::ScreenError::kNone;
}

bool ShowMessageWindow(std::string_view message, std::uint16_t delayMilliseconds) {
  if (screen::CurrentDisplayMode() == screen::DisplayMode::kHeadless) {
    host::WriteStandardErrorLine(message);
    return true;
  }
  // Read before the window opens, because OpenMessageWindow hides the cursor.
  const screen::CursorState cursor = screen::Cursor();
  // A delay of 0 means waiting for a key, not returning at once.
  const bool waitsForKey = delayMilliseconds == 0;
  {
    // The block ends the window's life before the cursor is restored below. The early return needs
    // no restoring, as the cursor is hidden only after a successful open.
    screen::Window window(kMessageWindowInterior);
    if (OpenMessageWindow(&window, message, waitsForKey) != screen::ScreenError::kNone) {
      return false;
    }
    screen::Refresh();
    if (waitsForKey) {
      screen::WaitForKey(kMessageWindowKeyWaitTicks);  // a pressed key is read and dropped
    } else {
      screen::Delay(delayMilliseconds);
    }
  }
  screen::SetCursor(cursor.row, cursor.column);
  screen::ShowCursor(cursor.visible);
  screen::Refresh();
  return true;
}

void ClearScreenForExit() {
  screen::ClearScreen();
  screen::Refresh();
}

}  // namespace common
