// Scroll bars drawn in a window's frame: an arrow at each end, a track of B0 between them and a
// slider of B2 whose place shows where the view stands in what it scrolls over.
#pragma once

#include <cstdint>

namespace screen {

struct ScrollBarColours {
  std::uint8_t track;  // arrows and track
  std::uint8_t slider;
};

// The slider's cell (0-based, within a track of trackLength cells) for item `position` of
// `count` items: the first item puts it at the top, the last at the bottom.
int SliderCell(int position, int count, int trackLength);

// Up arrow 18 at firstRow, down arrow 19 at lastRow, track between.
void DrawVerticalScrollBar(int column, int firstRow, int lastRow, int position, int count,
                           ScrollBarColours colours);
// Left arrow 1B at firstColumn, right arrow 1A at lastColumn, track between.
void DrawHorizontalScrollBar(int row, int firstColumn, int lastColumn, int position, int count,
                             ScrollBarColours colours);

}  // namespace screen
