#include <gtest/gtest.h>

#include "isam/core/engine_state.h"
#include "isam/error_codes.h"
#include "tests/isam/table_fixture.h"

namespace isam_testing {
namespace {

using FrameTest = EngineTest;

TEST_F(FrameTest, InitTwiceFailsAndKeepsTheFirst) {
  Start(9);
  EXPECT_EQ(engine.InitIsam(0, 0, 0), 0);
  EXPECT_EQ(engine.OpError(), 10450);
  EXPECT_TRUE(engine.Initialised());
  EXPECT_EQ(engine.State().pages.Count(), 9);
}

TEST_F(FrameTest, FewerThanEightBuffersFailAndLeaveNothingAllocated) {
  const std::int64_t before = engine.FreeHeap();
  EXPECT_EQ(engine.InitIsam(0, isam::KeepFreeForPageCount(engine, 7), 0), 0);
  EXPECT_EQ(engine.OpError(), 10000);
  EXPECT_FALSE(engine.Initialised());
  EXPECT_EQ(engine.FreeHeap(), before);
}

TEST_F(FrameTest, PageStackSizeRule) {
  // About 30000 bytes for the page stack: 12 buffers of 2472 bytes fit.
  EXPECT_EQ(engine.InitIsam(0, isam::PageStackKeepFree(engine), 0), 12);
  engine.ExitIsam();
  ASSERT_TRUE(engine.OpOk());
  // The 0x40000000 bit limits the stack to 8 buffers, whatever memory is free.
  EXPECT_EQ(engine.InitIsam(0, 0x40000000, 0), 8);
  engine.ExitIsam();
  // KeepFree is honoured exactly: free memory must stay at least KeepFree + 2472 per buffer.
  const std::int32_t free = static_cast<std::int32_t>(engine.FreeHeap());
  EXPECT_EQ(engine.InitIsam(0, free - 10 * 2472, 0), 10);
  engine.ExitIsam();
  EXPECT_EQ(engine.InitIsam(0, free - 10 * 2472 - 1, 0), 10);
  engine.ExitIsam();
  EXPECT_EQ(engine.InitIsam(0, free - 11 * 2472, 0), 11);
}

TEST_F(FrameTest, OperationsBeforeInitAndAfterExitFail) {
  isam::TableHandle handle = nullptr;
  engine.OpenTable(handle, "T", false, false, false, false);
  EXPECT_EQ(engine.OpError(), 10455);
  engine.ExitIsam();
  EXPECT_EQ(engine.OpError(), 10455);
  Start();
  engine.ExitIsam();
  EXPECT_TRUE(engine.OpOk());
  std::int32_t record = 0;
  engine.FindKey(handle, 1, record, "A");
  EXPECT_EQ(engine.OpError(), 10455);
  Start();  // the engine may be started again
}

TEST_F(FrameTest, UnknownNetworkTypesAndMissingStationsDoNotStart) {
  EXPECT_EQ(engine.InitIsam(3, isam::KeepFreeForPageCount(engine, 8), 0), 0);
  EXPECT_EQ(engine.OpError(), 10310);
  engine.SetStationNumber(0);
  EXPECT_EQ(engine.InitIsam(2, isam::KeepFreeForPageCount(engine, 8), 0), 0);
  EXPECT_EQ(engine.OpError(), 10310);
  engine.SetStationNumber(7);
  EXPECT_EQ(engine.InitIsam(2, isam::KeepFreeForPageCount(engine, 8), 0), 8);
  EXPECT_EQ(engine.StationNumber(), 7);
  EXPECT_EQ(engine.NetType(), 2);
}

TEST_F(FrameTest, HandlesThatAreNotOpenTablesAreRefusedUntouched) {
  Start();
  isam::Table fake;  // never opened: no magic
  std::int32_t record = 0;
  engine.GetRecord(&fake, 1, nullptr, true);
  EXPECT_EQ(engine.OpError(), 10445);
  engine.AddRecord(nullptr, record, nullptr);
  EXPECT_EQ(engine.OpError(), 10445);
  isam::TableHandle handle = Make("T", 30, {});
  engine.CloseTable(handle);
  EXPECT_TRUE(engine.OpOk());
  EXPECT_EQ(handle, nullptr);
  engine.CloseTable(handle);
  EXPECT_EQ(engine.OpError(), 10445);
}

TEST_F(FrameTest, CloseAllTablesClosesEveryTable) {
  Start();
  isam::TableHandle a = Make("A", 30, {{4, 0}});
  isam::TableHandle b = Make("B", 30, {});
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  engine.CloseAllTables();
  EXPECT_TRUE(engine.OpOk());
  EXPECT_TRUE(engine.State().openTables.empty());
  engine.ExitIsam();
  EXPECT_TRUE(engine.OpOk());
}

TEST(ErrorClasses, CodesMapToTheirClasses) {
  struct Case {
    int error;
    int errorClass;
  };
  const Case cases[] = {{0, 0},     {9900, 1},  {9903, 1},  {10200, 1}, {10210, 1}, {10299, 1},
                        {10410, 1}, {10110, 2}, {10305, 2}, {10330, 2}, {10332, 2}, {10335, 2},
                        {10355, 2}, {10397, 2}, {10399, 2}, {10001, 3}, {10003, 3}, {10009, 3},
                        {10000, 4}, {10010, 4}, {10140, 4}, {10230, 1}, {10445, 4}, {9901, 4},
                        {10171, 4}};
  for (const Case& c : cases) EXPECT_EQ(isam::code::ClassOf(c.error), c.errorClass) << c.error;
}

}  // namespace
}  // namespace isam_testing
