// The message window behind ShowMessage, drawn on the screen layer: interior columns 10 to 70,
// rows 10 to 12, double frame, solid shadow, the standard colours, the title in the top border
// and, when it waits for a key, the key prompt in the bottom border.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "screen/window.h"

namespace common {

inline constexpr char kMessageWindowTitle[] = "   Window Display   ";
inline constexpr char kMessageWindowKeyPrompt[] = "   Press Any Key to Continue   ";
inline constexpr screen::Rect kMessageWindowInterior{10, 10, 70, 12};
// 30 seconds on the BIOS clock.
inline constexpr std::uint32_t kMessageWindowKeyWaitTicks = 546;

// The message line as it stands in the window: centred in 60 columns, unchanged from 60 up.
std::string MessageWindowLine(std::string_view message);

// Draws the window with the message (and the key prompt when waitsForKey); returns the screen
// layer's error when the window cannot be created. The window is removed when it goes away.
screen::ScreenError OpenMessageWindow(screen::Window* window, std::string_view message,
                                      bool waitsForKey);

// Shows the window, waits and removes it, restoring the screen and the cursor. Without a
// terminal (headless) the message is one line on standard error and nothing waits. Returns
// false when the window cannot be created.
bool ShowMessageWindow(std::string_view message, std::uint16_t delayMilliseconds);

// Clears the screen before a fatal end of the run.
void ClearScreenForExit();

}  // namespace common
