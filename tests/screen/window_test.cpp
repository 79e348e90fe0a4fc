/*
 * Checks bordered windows by reading screen cells back after a window opens and after it closes.
 * SetUp fills rows 1 to 24 with a known cell, so a test can tell untouched background from what a
 * window painted and see whether Close put it back. Positions are absolute rows and columns
 * counted from 1, while Rect takes left, top, right and bottom of the interior. The frame is
 * expected one cell outside that rectangle, and the shadow two columns to its right and two rows
 * below it.
 */
#include "screen/window.h"

#include <gtest/gtest.h>

#include "screen/display.h"

namespace screen {
namespace {

class WindowTest : public ::testing::Test {
 protected:
  // Row 25 stays as the reset left it, which the clipped shadow test relies on when it expects a
  // default Cell there after Close.
  void SetUp() override {
    ResetForTesting();
    FillArea(Rect{1, 1, 80, 24}, 0xB0, 0x07);
  }
};

// The message window: interior columns 10 to 70, rows 10 to 12, double frame, solid shadow.
TEST_F(WindowTest, FrameLiesOneCellOutsideTheInteriorWithTitleShadowAndColours) {
  Window window(Rect{10, 10, 70, 12});
  window.SetTitle("   Window Display   ");
  window.SetBottomText("   Press Any Key to Continue   ");
  ASSERT_EQ(window.Open(), ScreenError::kNone);

  EXPECT_EQ(CellAt(9, 9), (Cell{0xC9, 0x1A}));
  EXPECT_EQ(CellAt(13, 9), (Cell{0xC8, 0x1A}));
  EXPECT_EQ(CellAt(9, 71), (Cell{0xBB, 0x1A}));
  EXPECT_EQ(CellAt(13, 71), (Cell{0xBC, 0x1A}));
  EXPECT_EQ(CellAt(9, 10), (Cell{0xCD, 0x1A}));
  EXPECT_EQ(CellAt(13, 70), (Cell{0xCD, 0x1A}));
  EXPECT_EQ(CellAt(10, 9), (Cell{0xBA, 0x1A}));
  EXPECT_EQ(CellAt(12, 71), (Cell{0xBA, 0x1A}));
  EXPECT_EQ(CellAt(11, 40), (Cell{' ', 0x1B}));  // interior in window text colour

  // Titles centred over the frame, in the header colour.
  EXPECT_EQ(RowText(9, 30, 49), "   Window Display   ");
  // The title has 20 characters and the interior 61 columns: 41 are left over, 20 of them go to
  // the left, so the title starts at column 30 and column 29 is still frame.
  EXPECT_EQ(CellAt(9, 30).attribute, 0x3F);
  EXPECT_EQ(CellAt(9, 29), (Cell{0xCD, 0x1A}));
  EXPECT_EQ(RowText(13, 25, 55), "   Press Any Key to Continue   ");
  EXPECT_EQ(CellAt(13, 55).attribute, 0x3F);

  // Shadow: column of DB right of the frame from row 10, row of DF below it from column 10.
  EXPECT_EQ(CellAt(9, 72), (Cell{0xB0, 0x07}));
  for (int row = 10; row <= 13; ++row) EXPECT_EQ(CellAt(row, 72), (Cell{0xDB, 0x00})) << row;
  EXPECT_EQ(CellAt(14, 9), (Cell{0xB0, 0x07}));
  for (int column = 10; column <= 72; ++column) {
    EXPECT_EQ(CellAt(14, column), (Cell{0xDF, 0x00})) << column;
  }
  EXPECT_EQ(CellAt(14, 73), (Cell{0xB0, 0x07}));

  window.Close();
  for (int row = 9; row <= 14; ++row) EXPECT_EQ(RowText(row), std::string(80, '\xB0')) << row;
}

TEST_F(WindowTest, MonochromeUsesTheSecondByteOfEachPair) {
  SetMonochrome(true);
  Window window(Rect{5, 10, 60, 13}, WindowStyle{.frame = kSingleFrame});
  window.SetTitle("T");
  ASSERT_EQ(window.Open(), ScreenError::kNone);
  EXPECT_EQ(CellAt(9, 4), (Cell{0xDA, 0x07}));
  EXPECT_EQ(CellAt(14, 61), (Cell{0xD9, 0x07}));
  EXPECT_EQ(CellAt(10, 30).attribute, 0x0F);
  EXPECT_EQ(CellAt(14, 62), (Cell{0xDB, 0x70}));
  EXPECT_EQ(CellAt(9, CentredColumn(Rect{5, 10, 60, 13}, 1)), (Cell{'T', 0x70}));
}

TEST_F(WindowTest, MenuBarFrameFillsTheWidthWithoutShadow) {
  Window bar(Rect{2, 2, 79, 2}, WindowStyle{.frame = kMenuFrame, .shadow = false});
  ASSERT_EQ(bar.Open(), ScreenError::kNone);
  EXPECT_EQ(CellAt(1, 1).character, 0xD5);
  EXPECT_EQ(CellAt(3, 1).character, 0xD4);
  EXPECT_EQ(CellAt(1, 80).character, 0xB8);
  EXPECT_EQ(CellAt(3, 80).character, 0xBE);
  EXPECT_EQ(CellAt(2, 1).character, 0xB3);
  // With a shadow, row 4 (bottom 2 plus 2) would be painted.
  EXPECT_EQ(CellAt(4, 2), (Cell{0xB0, 0x07}));
}

TEST_F(WindowTest, WindowWhoseFrameLeavesTheScreenIsRefused) {
  // Left 1 would put the frame in column 0. A refused Open must also leave the screen untouched.
  Window window(Rect{1, 5, 10, 6});
  EXPECT_EQ(window.Open(), ScreenError::kWindowOffScreen);
  EXPECT_FALSE(window.IsOpen());
  EXPECT_EQ(CellAt(5, 1), (Cell{0xB0, 0x07}));
}

TEST_F(WindowTest, ShadowIsClippedAtTheScreenEdge) {
  Window window(Rect{70, 20, 79, 23});
  ASSERT_EQ(window.Open(), ScreenError::kNone);
  EXPECT_EQ(CellAt(25, 80), (Cell{0xDF, 0x00}));
  // Cells stored row after row would put row 21, column 81 here.
  EXPECT_EQ(CellAt(22, 1), (Cell{0xB0, 0x07}));  // the shadow column (81) does not wrap
  window.Close();
  EXPECT_EQ(CellAt(25, 80), Cell{});
  EXPECT_EQ(CellAt(20, 75), (Cell{0xB0, 0x07}));
}

TEST_F(WindowTest, WritesAreRelativeToTheInteriorAndClippedToIt) {
  Window window(Rect{6, 4, 73, 6});
  ASSERT_EQ(window.Open(), ScreenError::kNone);
  // Interior column 60 is screen column 6 + 60 - 1 = 65. The interior ends at 73, so nine
  // characters fit and the tenth must not overwrite the frame at 74.
  window.WriteAt(1, 60, "0123456789", ColourRole::kField);
  EXPECT_EQ(CellAt(4, 65), (Cell{'0', 0x1E}));
  EXPECT_EQ(RowText(4, 65, 74), "012345678\xBA");
}

TEST_F(WindowTest, StandardColourSetHoldsTheTablesValues) {
  EXPECT_EQ(kStandardColours.Attribute(ColourRole::kSelectedItem), 0x3E);
  EXPECT_EQ(kStandardColours.Attribute(ColourRole::kMouseCursor), 0x4F);
  EXPECT_EQ(kStandardColours.pairs[28].mono, 0x09);
  EXPECT_EQ(kStandardColours.pairs[13].colour, 0x0F);
  EXPECT_EQ(kStandardColours.mouseCursorCharacter, 0x04);
}

}  // namespace
}  // namespace screen
