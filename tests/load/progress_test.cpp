#include "load/progress.h"

#include <gtest/gtest.h>

#include "screen/cells.h"
#include "screen/display.h"

namespace load {
namespace {

TEST(Progress, MessagesOverwriteEachOtherAtRowTenColumnTen) {
  screen::ResetForTesting();
  ScreenProgress progress;
  progress.Show("Adding Record 10 To Vd File Area # 12");
  EXPECT_EQ(screen::RowText(10, 10, 46), "Adding Record 10 To Vd File Area # 12");
  EXPECT_EQ(screen::RowText(10, 1, 9), std::string(9, ' '));
  // A shorter message leaves the tail of the longer one.
  progress.Show("GAME.ZIP     Already In Vd DataBase");
  EXPECT_EQ(screen::RowText(10, 10, 46), "GAME.ZIP     Already In Vd DataBase12");
}

}  // namespace
}  // namespace load
