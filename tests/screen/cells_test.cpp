/*
 * Checks drawing, saving, restoring, painting and clearing on one shared 80 by 25 screen, which is
 * reset before each test. Drawing calls take the row first, whereas Rect takes left, top, right,
 * bottom.
 */
#include "screen/cells.h"

#include <gtest/gtest.h>

#include "screen/display.h"

namespace screen {
namespace {

class CellsTest : public ::testing::Test {
 protected:
  // Cells outlive a test, and several expectations count on untouched cells being blank.
  void SetUp() override { ResetForTesting(); }
};

TEST_F(CellsTest, TextIsDrawnAtOneBasedPositionsAndClippedAtTheEdges) {
  DrawText(1, 1, "AB", 0x1E);
  EXPECT_EQ(CellAt(1, 1), (Cell{'A', 0x1E}));
  EXPECT_EQ(CellAt(1, 2), (Cell{'B', 0x1E}));
  DrawText(25, 79, "xyz", 0x07);  // the z falls off the right edge
  EXPECT_EQ(RowText(25, 78, 80), " xy");
  DrawText(26, 1, "off", 0x07);
  DrawText(0, 1, "off", 0x07);
  // Reading outside the screen yields a default cell.
  EXPECT_EQ(CellAt(26, 1), Cell{});
  EXPECT_EQ(CellAt(0, 0), Cell{});
}

TEST_F(CellsTest, SavedAreaIsRestoredExactly) {
  DrawText(3, 3, "under", 0x17);
  const SavedArea saved = SaveArea(Rect{2, 2, 10, 4});
  FillArea(Rect{1, 1, 80, 25}, 0xB0, 0x07);
  RestoreArea(saved);
  EXPECT_EQ(RowText(3, 3, 7), "under");
  EXPECT_EQ(CellAt(3, 3).attribute, 0x17);
  EXPECT_EQ(CellAt(2, 2), Cell{});
  EXPECT_EQ(CellAt(1, 1), (Cell{0xB0, 0x07}));  // outside the saved area
}

TEST_F(CellsTest, SavingAnAreaPartlyOffTheScreenKeepsTheVisiblePart) {
  DrawText(25, 80, "Q", 0x4F);
  // Only columns 79 to 80 and rows 24 to 25 of this area exist.
  const SavedArea saved = SaveArea(Rect{79, 24, 81, 26});
  FillArea(Rect{}, ' ', 0x00);
  RestoreArea(saved);
  EXPECT_EQ(CellAt(25, 80), (Cell{'Q', 0x4F}));
}

TEST_F(CellsTest, PaintAttributeKeepsCharacters) {
  DrawText(4, 1, "abc", 0x07);
  // The 5 is a count: columns 2 to 6 are painted, including blanks after the text.
  PaintAttribute(4, 2, 5, 0x70);
  EXPECT_EQ(CellAt(4, 1), (Cell{'a', 0x07}));
  EXPECT_EQ(CellAt(4, 2), (Cell{'b', 0x70}));
  EXPECT_EQ(CellAt(4, 6), (Cell{' ', 0x70}));
}

TEST_F(CellsTest, ClearScreenBlanksInTheAttributeAndHomesTheCursor) {
  DrawText(10, 10, "text", 0x1B);
  SetCursor(10, 14);
  ClearScreen(0x07);
  EXPECT_EQ(RowText(10), std::string(80, ' '));
  EXPECT_EQ(Cursor().row, 1);
  EXPECT_EQ(Cursor().column, 1);
}

}  // namespace
}  // namespace screen
