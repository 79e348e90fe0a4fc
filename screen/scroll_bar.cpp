/*
 * Draws vertical and horizontal scroll bars cell by cell, both taking the slider's place from
 * SliderCell.
 */
#include "screen/scroll_bar.h"

#include "screen/cells.h"

namespace screen {
namespace {

constexpr std::uint8_t kTrack = 0xB0;
constexpr std::uint8_t kSlider = 0xB2;

}  // namespace

int SliderCell(int position, int count, int trackLength) {
  // Also keeps a count of 1 from reaching the division by count - 1 below.
  if (trackLength <= 1 || count <= 1 || position <= 0) return 0;
  if (position >= count - 1) return trackLength - 1;
  // Scales over the gaps between cells, rounding down: position 5 of 11 items on a track of 9
  // gives 5 * 8 / 10 = 4.
  return position * (trackLength - 1) / (count - 1);
}

void DrawVerticalScrollBar(int column, int firstRow, int lastRow, int position, int count,
                           ScrollBarColours colours) {
  PutCell(firstRow, column, Cell{0x18, colours.track});
  PutCell(lastRow, column, Cell{0x19, colours.track});
  // The arrows take two cells: rows 3 to 12 leave a track of 8. With adjacent arrows it is 0 and
  // no track is drawn.
  const int trackLength = lastRow - firstRow - 1;
  const int slider = SliderCell(position, count, trackLength);
  for (int i = 0; i < trackLength; ++i) {
    const bool isSlider = i == slider;
    PutCell(firstRow + 1 + i, column,
            Cell{isSlider ? kSlider : kTrack, isSlider ? colours.slider : colours.track});
  }
}

void DrawHorizontalScrollBar(int row, int firstColumn, int lastColumn, int position, int count,
                             ScrollBarColours colours) {
  PutCell(row, firstColumn, Cell{0x1B, colours.track});
  PutCell(row, lastColumn, Cell{0x1A, colours.track});
  const int trackLength = lastColumn - firstColumn - 1;
  const int slider = SliderCell(position, count, trackLength);
  for (int i = 0; i < trackLength; ++i) {
    const bool isSlider = i == slider;
    PutCell(row, firstColumn + 1 + i,
            Cell{isSlider ? kSlider : kTrack, isSlider ? colours.slider : colours.track});
  }
}

}  // namespace screen
