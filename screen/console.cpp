/*
 * Runs a scrolling text console inside a rectangle of the cell grid. PutCharacter draws each
 * character, wraps and scrolls as needed, and also collects the text in pendingLine, which
 * ConsoleWriteLine passes to EchoLine and then clears. The row and column kept here are relative
 * to the area; PlaceCursor must follow a change to them so that the screen cursor agrees.
 */
#include "screen/console.h"

#include "screen/display.h"
#include "screen/keyboard.h"

namespace screen {
namespace {

struct ConsoleState {
  ConsoleArea area;
  std::string pendingLine;  // the text of the line being written, for the headless echo
};

ConsoleState& State() {
  static ConsoleState state;
  return state;
}

void PlaceCursor() {
  const ConsoleArea& console = State().area;
  SetCursor(console.area.top + console.row - 1, console.area.left + console.column - 1);
}

void ScrollUp() {
  const ConsoleArea& console = State().area;
  const Rect& area = console.area;
  // Works from the top down, so each row is copied before the next step overwrites it.
  for (int row = area.top; row < area.bottom; ++row) {
    for (int column = area.left; column <= area.right; ++column) {
      PutCell(row, column, CellAt(row + 1, column));
    }
  }
  FillArea(Rect{area.left, area.bottom, area.right, area.bottom}, ' ', console.attribute);
}

void NewLine() {
  ConsoleArea& console = State().area;
  console.column = 1;
  if (console.row < console.area.Height()) {
    ++console.row;
  } else {
    ScrollUp();
  }
}

void PutCharacter(char character) {
  ConsoleArea& console = State().area;
  // The wrap waits for the next character: 80 characters in an 80-column area leave column at 81
  // without scrolling. A wrap does not end pendingLine, so the echo stays one line.
  if (console.column > console.area.Width()) NewLine();
  PutCell(console.area.top + console.row - 1, console.area.left + console.column - 1,
          Cell{static_cast<std::uint8_t>(character), console.attribute});
  ++console.column;
  State().pendingLine.push_back(character);
}

}  // namespace

void ConsoleWrite(std::string_view text) {
  for (char character : text) PutCharacter(character);
  PlaceCursor();
}

void ConsoleWriteLine(std::string_view text) {
  for (char character : text) PutCharacter(character);
  NewLine();
  PlaceCursor();
  EchoLine(State().pendingLine);
  State().pendingLine.clear();
  Refresh();
}

std::string ConsoleReadLine(std::size_t maxLength) {
  std::string line;
  PlaceCursor();
  for (;;) {
    const Key key = ReadKey();
    if (key == keys::kNone || key == keys::kEnter) break;
    if (key == keys::kBackspace) {
      if (line.empty()) continue;
      line.pop_back();
      // Each accepted character went into both strings, so pendingLine cannot be empty here, and a
      // prompt written before the input stays in it.
      State().pendingLine.pop_back();
      ConsoleArea& console = State().area;
      if (console.column > 1) {
        --console.column;
      } else if (console.row > 1) {
        --console.row;
        // The erased character was the last one before a wrap, so the cursor goes back to the end
        // of the row above.
        console.column = console.area.Width();
      }
      PutCell(console.area.top + console.row - 1, console.area.left + console.column - 1,
              Cell{' ', console.attribute});
      PlaceCursor();
      continue;
    }
    const std::uint8_t character = AsciiOf(key);
    if (character < 0x20 || line.size() >= maxLength) continue;
    line.push_back(static_cast<char>(character));
    PutCharacter(static_cast<char>(character));
    PlaceCursor();
  }
  ConsoleWriteLine();
  return line;
}

void ConsoleClear() {
  ConsoleArea& console = State().area;
  FillArea(console.area, ' ', console.attribute);
  console.row = 1;
  console.column = 1;
  PlaceCursor();
}

ConsoleArea SetConsoleArea(const Rect& area, std::uint8_t attribute) {
  // Copied before the next line overwrites it; the copy includes the cursor, so the caller can
  // resume where it was.
  const ConsoleArea previous = State().area;
  State().area = ConsoleArea{area, attribute, 1, 1};
  PlaceCursor();
  return previous;
}

void RestoreConsoleArea(const ConsoleArea& previous) {
  State().area = previous;
  PlaceCursor();
}

void ResetConsole() { State() = ConsoleState{}; }

}  // namespace screen
