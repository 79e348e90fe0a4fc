// The 80 x 25 text screen as a grid of cells (character byte, attribute byte), with 1-based rows
// and columns. Everything the programs show is drawn here first; the terminal view and the tests
// read it back from here.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace screen {

inline constexpr int kRows = 25;
inline constexpr int kColumns = 80;

// Attributes are text-mode attribute bytes: high nibble background, low nibble foreground.
inline constexpr std::uint8_t kNormalAttribute = 0x07;

struct Cell {
  std::uint8_t character = ' ';
  std::uint8_t attribute = kNormalAttribute;
  bool operator==(const Cell&) const = default;
};

// A rectangle of cells, inclusive on every side, in screen coordinates.
struct Rect {
  int left = 1;
  int top = 1;
  int right = kColumns;
  int bottom = kRows;

  int Width() const { return right - left + 1; }
  int Height() const { return bottom - top + 1; }
  bool Contains(int row, int column) const {
    return row >= top && row <= bottom && column >= left && column <= right;
  }
  bool operator==(const Rect&) const = default;
};

inline bool OnScreen(int row, int column) {
  return row >= 1 && row <= kRows && column >= 1 && column <= kColumns;
}

// The cells of an area as they were when saved; restoring puts them back at the same place.
struct SavedArea {
  Rect area;
  std::vector<Cell> cells;  // row by row; cells off the screen are kept as blanks
};

// Cell access. Writes outside the screen are clipped, reads outside give a blank cell.
Cell CellAt(int row, int column);
void PutCell(int row, int column, Cell cell);

// Draws text from (row, column) to the right in one attribute, clipped at the right edge.
// Drawing never echoes anything in the headless mode; see WriteAt in display.h for that.
void DrawText(int row, int column, std::string_view text, std::uint8_t attribute);
void FillArea(const Rect& area, std::uint8_t character, std::uint8_t attribute);
// Changes the attribute of a run of cells, keeping their characters.
void PaintAttribute(int row, int column, int length, std::uint8_t attribute);

SavedArea SaveArea(const Rect& area);
void RestoreArea(const SavedArea& saved);

// The text of a row (characters only), columns first..last: the main read-back for tests.
std::string RowText(int row, int firstColumn = 1, int lastColumn = kColumns);

// The hardware cursor of the text screen.
struct CursorState {
  int row = 1;
  int column = 1;
  bool visible = true;
  bool block = false;  // the large cursor of insert mode
};
CursorState Cursor();
void SetCursor(int row, int column);
void ShowCursor(bool visible);
void SetBlockCursor(bool block);

// Bumped on every change, so that a view can tell whether it has to repaint.
std::uint64_t ChangeCount();

// Blanks every cell (character 20, attribute 07) and homes the cursor, without any output.
void ResetCells();

}  // namespace screen
