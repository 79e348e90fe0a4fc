/*
 * Checks the text console by writing into an area, then reading rows, attributes and the cursor
 * back from the display. SetUp resets the screen state before each test, so one test's area or
 * cursor cannot leak into the next.
 */
#include "screen/console.h"

#include <gtest/gtest.h>

#include "screen/display.h"
#include "screen/keyboard.h"

namespace screen {
namespace {

class ConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetForTesting(); }
};

TEST_F(ConsoleTest, LinesScrollInsideTheArea) {
  SetConsoleArea(Rect{5, 10, 60, 13}, 0x1B);
  // The area has four rows, 10 to 13, and each call ends its line. The fourth line end would put
  // the cursor on row 14, so the text moves up one row instead.
  ConsoleWriteLine();
  ConsoleWriteLine("one");
  ConsoleWriteLine("two");
  ConsoleWriteLine("three");
  EXPECT_EQ(RowText(10, 5, 9), "one  ");  // the empty first line has scrolled away
  EXPECT_EQ(RowText(12, 5, 9), "three");
  EXPECT_EQ(CellAt(12, 5).attribute, 0x1B);
  EXPECT_EQ(RowText(13, 5, 9), "     ");
  EXPECT_EQ(Cursor().row, 13);
  EXPECT_EQ(Cursor().column, 5);
  EXPECT_EQ(RowText(14, 5, 9), "     ");  // nothing below the area
}

TEST_F(ConsoleTest, ReadLineEchoesAndHandlesBackspace) {
  SetConsoleArea(Rect{5, 10, 60, 13}, 0x1B);
  ConsoleWrite("      ");
  UseScriptedKeys()->Type("new.cfx").Add(keys::kBackspace).Type("g").Add(keys::kEnter);
  EXPECT_EQ(ConsoleReadLine(80), "new.cfg");
  EXPECT_EQ(RowText(10, 11, 17), "new.cfg");
  EXPECT_EQ(Cursor().row, 11);
}

TEST_F(ConsoleTest, ReadLineStopsAtTheLimitAndWhenInputEnds) {
  UseScriptedKeys()->Type("abcdef");
  // With the limit at 4, e and f stay out, and the call returns although no Enter was scripted.
  EXPECT_EQ(ConsoleReadLine(4), "abcd");
}

TEST_F(ConsoleTest, RestoringTheAreaPutsBackTheFormerCursor) {
  ConsoleWrite("abc");
  const ConsoleArea previous = SetConsoleArea(Rect{5, 10, 60, 13}, 0x1B);
  ConsoleWrite("x");
  RestoreConsoleArea(previous);
  ConsoleWrite("d");
  EXPECT_EQ(RowText(1, 1, 4), "abcd");
}

}  // namespace
}  // namespace screen
