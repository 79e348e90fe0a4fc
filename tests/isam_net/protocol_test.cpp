// Write lock, temporary read lock, change notification and repair between two stations, each a
// table with its own opens of the same files. A test of the engine's insides: the sharing
// protocol is driven through its internal header, on a stand-in table.
#include <gtest/gtest.h>

#include "isam/error_codes.h"
#include "isam/file/dia_layout.h"
#include "isam/log/change_log.h"
#include "isam/net/dia_station_area.h"
#include "isam/net/network_protocol.h"
#include "tests/isam_net/fake_table.h"
#include "tests/support/temp_dir.h"

namespace isam::net {
namespace {

using isam::testing::FakeTable;
using isam::testing::Station;

class ProtocolTest : public ::testing::Test {
 protected:
  ProtocolTest()
      : a(dir.path(), "T", {4, 2, 8}, Station(1), true),
        b(dir.path(), "T", {4, 2, 8}, Station(2), true) {
    // Start from a valid station area with nothing pending.
    EXPECT_EQ(dia::StationArea(a.Network(), a.dia, 3).Broadcast(dia::ChangeBits(3, false)),
              Code::kOk);
  }
  std::vector<std::uint8_t> SlotOf(std::uint16_t station) {
    return a.ReadBytes(a.dia, dia::SlotOffset(station, 1), 1);
  }
  testing_support::TempDir dir;
  FakeTable a, b;
};

TEST_F(ProtocolTest, ReaderRereadsOnlyTheChangedHeaders) {
  ASSERT_EQ(LockTable(a), Code::kOk);
  a.dirty = true;
  a.headerChanged[0] = a.headerChanged[2] = true;
  ASSERT_EQ(UnlockTable(a), Code::kOk);
  EXPECT_EQ(a.writeBacks, 1);
  EXPECT_FALSE(a.dirty);
  EXPECT_EQ(SlotOf(2), std::vector<std::uint8_t>{0x15});  // headers 0 and 2, something changed

  ASSERT_EQ(EnterRead(b), Code::kOk);
  EXPECT_EQ(b.reread, (std::vector<int>{0, 2}));
  EXPECT_EQ(b.dropped, (std::vector<int>{2}));
  EXPECT_EQ(b.Block()->headerRereads[2], 1u);
  EXPECT_EQ(b.Block()->pageDrops[1], 0u);
  EXPECT_EQ(SlotOf(2), std::vector<std::uint8_t>{0});
  // The reader holds its slot until the operation ends.
  EXPECT_EQ(LockTable(a), Code::kLockFailed);
  ASSERT_EQ(LeaveOperation(b), Code::kOk);
  ASSERT_EQ(LockTable(a), Code::kOk);
  ASSERT_EQ(UnlockTable(a), Code::kOk);  // nothing changed: nothing broadcast
  ASSERT_EQ(EnterRead(b), Code::kOk);
  EXPECT_EQ(b.reread.size(), 2u);
  ASSERT_EQ(LeaveOperation(b), Code::kOk);
}

TEST_F(ProtocolTest, WriteLockKeepsReadersOutAndDoesNotNest) {
  ASSERT_EQ(LockTable(a), Code::kOk);
  EXPECT_EQ(EnterRead(b), Code::kReadLockFailed);
  EXPECT_FALSE(b.Block()->temporaryReadLock);
  EXPECT_EQ(LockTable(b), Code::kLockFailed);
  ASSERT_EQ(LockTable(a), Code::kOk);  // already held: nothing happens
  EXPECT_EQ(a.headerWrittenClears, 1);
  ASSERT_EQ(EnterRead(a), Code::kOk);  // the writer reads under its own lock
  EXPECT_FALSE(a.Block()->temporaryReadLock);
  ASSERT_EQ(UnlockTable(a), Code::kOk);
  EXPECT_FALSE(a.Block()->writeLocked);
  ASSERT_EQ(EnterRead(b), Code::kOk);
  ASSERT_EQ(LeaveOperation(b), Code::kOk);
  ASSERT_EQ(UnlockTable(a), Code::kOk);  // not locked: succeeds
}

TEST_F(ProtocolTest, NoLockingAndTablesWithoutNetTakeNoLocks) {
  FakeTable plain(dir.path(), "T", {4, 2, 8}, Station(3), false);
  ASSERT_EQ(LockTable(plain), Code::kOk);
  ASSERT_EQ(EnterRead(plain), Code::kOk);
  b.Block()->noLocking = true;
  ASSERT_EQ(LockTable(b), Code::kOk);
  EXPECT_FALSE(b.Block()->writeLocked);
  ASSERT_EQ(LockTable(a), Code::kOk);  // neither took anything
  ASSERT_EQ(UnlockTable(a), Code::kOk);
}

TEST_F(ProtocolTest, FailedRefreshRereadsEverythingNextTime) {
  ASSERT_EQ(LockTable(a), Code::kOk);
  a.dirty = true;
  a.headerChanged[1] = true;
  ASSERT_EQ(UnlockTable(a), Code::kOk);
  b.failRereadOf = 1;
  EXPECT_EQ(EnterRead(b), Code::kShortRead);
  EXPECT_TRUE(b.Block()->rereadAllPending);
  ASSERT_EQ(LockTable(a), Code::kOk);  // the failed refresh released its slot
  ASSERT_EQ(UnlockTable(a), Code::kOk);
  b.failRereadOf = -1;
  b.reread.clear();
  ASSERT_EQ(EnterRead(b), Code::kOk);
  EXPECT_EQ(b.reread, (std::vector<int>{0, 1, 2, 3}));
  EXPECT_FALSE(b.Block()->rereadAllPending);
  ASSERT_EQ(LeaveOperation(b), Code::kOk);
}

TEST_F(ProtocolTest, ReaderFindingALogRepairsTheTable) {
  const std::vector<std::uint8_t> header(26, 0);
  EXPECT_EQ(a.dia.Truncate(1), host::DosError::kOk);
  ASSERT_EQ(change_log::Append(a.dia, change_log::EncodeHeaderImage(1, header, -2)), Code::kOk);
  ASSERT_EQ(EnterRead(b), Code::kOk);
  EXPECT_EQ(b.restored, (std::vector<int>{1}));
  EXPECT_EQ(b.reread, (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(b.SizeOf(b.dia), dia::ValidSize(3, 250));
  EXPECT_EQ(SlotOf(1), std::vector<std::uint8_t>{0xFF});
  EXPECT_EQ(SlotOf(2), std::vector<std::uint8_t>{0});
  EXPECT_TRUE(b.Block()->temporaryReadLock);
  EXPECT_EQ(LockTable(a), Code::kLockFailed);  // b reads again after the repair
  ASSERT_EQ(LeaveOperation(b), Code::kOk);

  EXPECT_EQ(a.dia.Truncate(1), host::DosError::kOk);
  ASSERT_EQ(change_log::Append(a.dia, change_log::EncodeHeaderImage(1, header, -2)), Code::kOk);
  b.readOnly = true;
  EXPECT_EQ(EnterRead(b), Code::kReplayOnReadOnly);
  ASSERT_EQ(LockTable(a), Code::kOk);  // nothing left locked
}

TEST_F(ProtocolTest, SaveModeCutsTheLogAtLockAndAnnouncesEverythingAtUnlock) {
  a.saveMode = true;
  ASSERT_EQ(LockTable(a), Code::kOk);
  EXPECT_EQ(a.SizeOf(a.dia), 1u);
  ASSERT_EQ(UnlockTable(a), Code::kOk);
  EXPECT_TRUE(a.dataHeaderModifiedCleared);
  EXPECT_EQ(a.writeBacks, 0);
  EXPECT_EQ(SlotOf(2), std::vector<std::uint8_t>{0xFF});
  EXPECT_EQ(SlotOf(1), std::vector<std::uint8_t>{0});
}

TEST_F(ProtocolTest, RecordReadRegions) {
  ASSERT_EQ(LockRecordRegion(a, 3), Code::kOk);
  EXPECT_EQ(LockRecordRegion(b, 3), Code::kDosFailure);
  ASSERT_EQ(LockRecordRegion(b, 4), Code::kOk);
  ASSERT_EQ(UnlockRecordRegion(a, 3), Code::kOk);
  ASSERT_EQ(UnlockRecordRegion(b, 4), Code::kOk);
  ASSERT_EQ(LockRecordRegion(b, 3), Code::kOk);
  ASSERT_EQ(UnlockRecordRegion(b, 3), Code::kOk);
}

}  // namespace
}  // namespace isam::net
