/*
 * Draws both bars by the same steps: the two arrows, then every cell between them, with
 * SliderOffset choosing the one that shows the slider. No position is remembered, so a move is
 * shown by drawing the bar again.
 */
#include "setup/scroll_bar.h"

#include "screen/cells.h"
#include "screen/colours.h"

namespace setup {
namespace {

// The track cell (0-based) that holds the slider.
int SliderOffset(int trackLength, int position, int total) {
  // Keeps total - 1 below from being zero; a single entry or a one-cell track puts the slider in
  // the first cell.
  if (trackLength <= 1 || total <= 1) return 0;
  if (position < 0) position = 0;
  if (position > total - 1) position = total - 1;
  // Rounds down, so the last cell is reached only at the last position: with 10 cells and a total
  // of 5, position 2 gives 2 * 9 / 4 = 4 and position 4 gives 9.
  return position * (trackLength - 1) / (total - 1);
}

}  // namespace

void DrawVerticalScrollBar(int column, int firstRow, int lastRow, int position, int total) {
  const auto& colours = screen::kStandardColours;
  const std::uint8_t track = colours.Attribute(screen::ColourRole::kScrollBar);
  const std::uint8_t slider = colours.Attribute(screen::ColourRole::kSlider);
  screen::PutCell(firstRow, column, {0x18, track});
  screen::PutCell(lastRow, column, {0x19, track});
  // The arrows take one cell each: rows 5 to 16 leave 10 for the track.
  const int length = lastRow - firstRow - 1;
  const int at = SliderOffset(length, position, total);
  for (int i = 0; i < length; ++i) {
    screen::PutCell(firstRow + 1 + i, column, i == at ? screen::Cell{0xB2, slider}
                                                      : screen::Cell{0xB0, track});
  }
}

void DrawHorizontalScrollBar(int row, int firstColumn, int lastColumn, int position, int total) {
  const auto& colours = screen::kStandardColours;
  const std::uint8_t track = colours.Attribute(screen::ColourRole::kScrollBar);
  const std::uint8_t slider = colours.Attribute(screen::ColourRole::kSlider);
  screen::PutCell(row, firstColumn, {0x1B, track});
  screen::PutCell(row, lastColumn, {0x1A, track});
  const int length = lastColumn - firstColumn - 1;
  const int at = SliderOffset(length, position, total);
  for (int i = 0; i < length; ++i) {
    screen::PutCell(row, firstColumn + 1 + i, i == at ? screen::Cell{0xB2, slider}
                                                      : screen::Cell{0xB0, track});
  }
}

}  // namespace setup
