// The program's standard text output and line input, as on a text screen: text goes at the
// cursor, a line end moves to the next line and scrolls at the bottom. Normally the whole
// screen; a dialog confines it to its window's interior while it is open. In the headless mode
// every finished line is also echoed on standard output.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "screen/cells.h"

namespace screen {

void ConsoleWrite(std::string_view text);
void ConsoleWriteLine(std::string_view text = {});
// Reads one typed line with echo: printable characters are added (up to maxLength), BkSp
// deletes the last one, Enter finishes (and ends the line). When the input has ended the line
// read so far is returned.
std::string ConsoleReadLine(std::size_t maxLength = 255);
// Blanks the console's area and puts its cursor at the top left.
void ConsoleClear();

// The area and attribute of the console. SetConsoleArea returns what was set before, so that
// a dialog can put it back.
struct ConsoleArea {
  Rect area;
  std::uint8_t attribute = 0x07;
  int row = 1;  // cursor, relative to the area
  int column = 1;
};
ConsoleArea SetConsoleArea(const Rect& area, std::uint8_t attribute);
void RestoreConsoleArea(const ConsoleArea& previous);

// Whole screen, attribute 07, cursor at the top left, nothing pending.
void ResetConsole();

}  // namespace screen
