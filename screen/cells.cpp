/*
 * Holds the one grid of cells shared by the whole program, together with the cursor and a change
 * counter. Drawing, filling and restoring all go through PutCell, which drops positions off the
 * screen and counts a change even when the cell keeps its value. A view compares ChangeCount with
 * the count it last saw, so a new function that alters the grid or the cursor must bump the
 * counter too.
 */
#include "screen/cells.h"

#include <array>

namespace screen {
namespace {

struct CellGrid {
  std::array<Cell, kRows * kColumns> cells{};
  CursorState cursor;
  std::uint64_t changes = 0;
};

CellGrid& Grid() {
  static CellGrid grid;
  return grid;
}

// Does no range check, so callers test OnScreen first. Positions are 1-based: row 2, column 1 is
// index 80.
Cell& At(int row, int column) { return Grid().cells[(row - 1) * kColumns + (column - 1)]; }

}  // namespace

Cell CellAt(int row, int column) {
  if (!OnScreen(row, column)) return Cell{};
  return At(row, column);
}

void PutCell(int row, int column, Cell cell) {
  if (!OnScreen(row, column)) return;
  At(row, column) = cell;
  ++Grid().changes;
}

void DrawText(int row, int column, std::string_view text, std::uint8_t attribute) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    PutCell(row, column + static_cast<int>(i), Cell{static_cast<std::uint8_t>(text[i]), attribute});
  }
}

void FillArea(const Rect& area, std::uint8_t character, std::uint8_t attribute) {
  for (int row = area.top; row <= area.bottom; ++row) {
    for (int column = area.left; column <= area.right; ++column) {
      PutCell(row, column, Cell{character, attribute});
    }
  }
}

void PaintAttribute(int row, int column, int length, std::uint8_t attribute) {
  for (int i = 0; i < length; ++i) {
    if (!OnScreen(row, column + i)) continue;
    At(row, column + i).attribute = attribute;
    ++Grid().changes;
  }
}

SavedArea SaveArea(const Rect& area) {
  SavedArea saved;
  saved.area = area;
  // An empty or inverted area saves no cells; one negative side would otherwise turn into a huge
  // reserve size.
  if (area.Width() <= 0 || area.Height() <= 0) return saved;
  saved.cells.reserve(static_cast<std::size_t>(area.Width() * area.Height()));
  for (int row = area.top; row <= area.bottom; ++row) {
    for (int column = area.left; column <= area.right; ++column) {
      // Blanks stand in for cells off the screen, which keeps the index in RestoreArea in step
      // with the positions.
      saved.cells.push_back(CellAt(row, column));
    }
  }
  return saved;
}

void RestoreArea(const SavedArea& saved) {
  std::size_t index = 0;
  for (int row = saved.area.top; row <= saved.area.bottom; ++row) {
    for (int column = saved.area.left; column <= saved.area.right; ++column) {
      if (index >= saved.cells.size()) return;
      PutCell(row, column, saved.cells[index++]);
    }
  }
}

std::string RowText(int row, int firstColumn, int lastColumn) {
  std::string text;
  for (int column = firstColumn; column <= lastColumn; ++column) {
    text.push_back(static_cast<char>(CellAt(row, column).character));
  }
  return text;
}

CursorState Cursor() { return Grid().cursor; }

void SetCursor(int row, int column) {
  Grid().cursor.row = row;
  Grid().cursor.column = column;
  ++Grid().changes;
}

void ShowCursor(bool visible) {
  Grid().cursor.visible = visible;
  ++Grid().changes;
}

void SetBlockCursor(bool block) {
  Grid().cursor.block = block;
  ++Grid().changes;
}

std::uint64_t ChangeCount() { return Grid().changes; }

void ResetCells() {
  Grid().cells.fill(Cell{});
  Grid().cursor = CursorState{};
  // The counter goes on rather than back to 0, so a view that remembers an older count still sees
  // a change.
  ++Grid().changes;
}

}  // namespace screen
