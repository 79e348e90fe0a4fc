// Scroll bars drawn into a window's frame: arrows at both ends, a track of B0 between them and a
// slider of B2 placed by the position within the total, in the standard colours.
#pragma once

namespace setup {

// In the right side of a frame: arrows 18 at firstRow, 19 at lastRow.
void DrawVerticalScrollBar(int column, int firstRow, int lastRow, int position, int total);
// In the bottom line of a frame: arrows 1B at firstColumn, 1A at lastColumn.
void DrawHorizontalScrollBar(int row, int firstColumn, int lastColumn, int position, int total);

}  // namespace setup
