// The DIA file's locks and change slots between stations, each with its own open of the file
// (open-file-description locks make two opens conflict inside one process). A test of the
// engine's insides, through the internal headers of the network layer and the DIA file.
#include <gtest/gtest.h>

#include "isam/error_codes.h"
#include "isam/file/dia_layout.h"
#include "isam/net/dia_station_area.h"
#include "isam/net/write_turns.h"
#include "tests/isam_net/fake_table.h"
#include "tests/support/temp_dir.h"

namespace isam::dia {
namespace {

using isam::testing::Station;

// withTurns: a station of these programs, which takes turns at the write lock; without, one
// of the board's programs, which knows nothing of them.
struct Node {
  Node(const std::string& path, std::uint16_t number, int keyCount, bool withTurns = false)
      : network(Station(number)) {
    EXPECT_EQ(host::File::Open(path, host::Access::kReadWrite, &file), host::DosError::kOk);
    area = std::make_unique<StationArea>(network, file, keyCount, withTurns ? &turn : nullptr);
  }
  NetworkLayer network;
  host::File file;
  WriteTurn turn;
  std::unique_ptr<StationArea> area;
};

class StationAreaTest : public ::testing::Test {
 protected:
  StationAreaTest() { path = dir.Write("T.DIA", std::string(1, '\0')); }
  std::string Bytes() { return dir.Read("T.DIA"); }
  testing_support::TempDir dir;
  std::string path;
};

TEST(DiaLayoutTest, SlotSizesAndValidSize) {
  struct {
    int keys;
    std::uint16_t slot;
  } cases[] = {{0, 1}, {6, 1}, {7, 2}, {10, 2}};
  for (auto c : cases) EXPECT_EQ(SlotSize(c.keys), c.slot) << c.keys;
  EXPECT_EQ(ValidSize(6, 250), 3u + 251u);
  EXPECT_EQ(ValidSize(10, 250), 3u + 502u);
  EXPECT_EQ(SlotOffset(7, 2), 17u);
  ChangeBits bits(10, false);
  bits.Set(0);
  bits.Set(11);
  EXPECT_EQ(bits.Bytes(), (std::vector<std::uint8_t>{0x01, 0x08}));
  EXPECT_TRUE(bits.SomethingChanged());
  EXPECT_EQ(kLockRetryCount, 40);
  EXPECT_EQ(kLockRetryDelayMilliseconds, 50);
}

TEST(NetworkLayerTest, StartChecksTypeAndStation) {
  struct Case {
    std::uint8_t type;
    std::uint16_t station;
    bool started;
    std::uint16_t most;
  };
  const Case cases[] = {{0, 7, true, 0},  {1, 5, true, 250},  {2, 250, true, 250},
                        {2, 0, false, 0}, {2, 251, false, 0}, {1, 0, false, 0},
                        {3, 1, false, 0}};
  for (const auto& c : cases) {
    NetworkLayer network;
    network.stationNumber = c.station;
    EXPECT_EQ(network.Start(c.type), c.started) << int(c.type) << " " << c.station;
    if (c.started) {
      EXPECT_EQ(network.maxStations, c.most);
      EXPECT_EQ(network.stationNumber, c.type == 0 ? 0 : c.station);
    }
  }
}

TEST_F(StationAreaTest, ReadersShareAndKeepWritersOut) {
  Node a(path, 1, 2), b(path, 2, 2), c(path, 3, 2);
  EXPECT_EQ(a.area->TakeReadLock(), Code::kOk);
  EXPECT_EQ(b.area->TakeReadLock(), Code::kOk);
  EXPECT_EQ(c.area->TakeWriteLock(), Code::kLockFailed);
  // The refused writer gave the gate back: a reader still gets in.
  EXPECT_EQ(c.area->TakeReadLock(), Code::kOk);
  EXPECT_EQ(c.area->ReleaseReadLock(), Code::kOk);
  EXPECT_EQ(a.area->ReleaseReadLock(), Code::kOk);
  EXPECT_EQ(c.area->TakeWriteLock(), Code::kLockFailed);  // b still reads
  EXPECT_EQ(b.area->ReleaseReadLock(), Code::kOk);
  EXPECT_EQ(c.area->TakeWriteLock(), Code::kOk);
  EXPECT_EQ(a.area->TakeReadLock(), Code::kDosFailure);
  EXPECT_EQ(b.area->TakeWriteLock(), Code::kLockFailed);
  EXPECT_EQ(c.area->ReleaseWriteLock(), Code::kOk);
  EXPECT_EQ(a.area->TakeReadLock(), Code::kOk);
}

TEST_F(StationAreaTest, BroadcastOrsBitsIntoOtherSlotsOnly) {
  Node a(path, 1, 2), b(path, 2, 2);
  ChangeBits bits(2, false);
  bits.Set(2);
  bits.Set(3);
  ASSERT_EQ(a.area->Broadcast(bits), Code::kOk);
  std::string file = Bytes();
  ASSERT_EQ(file.size(), ValidSize(2, 250));
  EXPECT_EQ(static_cast<unsigned char>(file[1]) | (static_cast<unsigned char>(file[2]) << 8), 2000);
  EXPECT_EQ(file[3 + 0], 0);  // slot 0 kept (zeros)
  EXPECT_EQ(file[3 + 1], 0);  // own slot
  for (int s = 2; s <= 250; ++s) ASSERT_EQ(file[3 + s], 0x0C) << s;

  ChangeBits other(2, false);
  other.Set(0);
  other.Set(3);
  ASSERT_EQ(b.area->Broadcast(other), Code::kOk);
  file = Bytes();
  EXPECT_EQ(file[3 + 1], 0x09);
  EXPECT_EQ(file[3 + 2], 0);
  EXPECT_EQ(file[3 + 7], 0x0D);

  bool valid = false;
  ChangeBits mine;
  ASSERT_EQ(a.area->ReadOwnSlot(&valid, &mine), Code::kOk);
  EXPECT_TRUE(valid);
  EXPECT_TRUE(mine.Test(0) && mine.SomethingChanged() && !mine.Test(2));
  ASSERT_EQ(a.area->ClearOwnSlot(), Code::kOk);
  ASSERT_EQ(a.area->ReadOwnSlot(&valid, &mine), Code::kOk);
  EXPECT_TRUE(mine.Empty());
}

TEST_F(StationAreaTest, AllOnesBroadcastZeroesSlotZeroWithoutReading) {
  dir.Write("T.DIA", std::string(1, '\0') + "\xD0\x07" + std::string(251, '\x55'));
  Node a(path, 5, 3);
  ASSERT_EQ(a.area->Broadcast(ChangeBits(3, true)), Code::kOk);
  const std::string file = Bytes();
  EXPECT_EQ(file[3], 0);
  EXPECT_EQ(file[3 + 5], 0);
  EXPECT_EQ(static_cast<unsigned char>(file[3 + 4]), 0xFF);
}

TEST_F(StationAreaTest, OwnSlotOfALogIsNotValid) {
  Node a(path, 1, 2);
  bool valid = true;
  ChangeBits bits;
  EXPECT_EQ(a.area->ReadOwnSlot(&valid, &bits), Code::kShortRead);  // a fresh file
  dir.Write("T.DIA", std::string(1, '\0') + "\xE8\x03" + std::string(40, '\0'));
  EXPECT_EQ(a.area->ReadOwnSlot(&valid, &bits), Code::kOk);
  EXPECT_FALSE(valid);
}

// Turns only order these programs among themselves: a write lock that another station holds
// (one of them or one of the board's) is refused as without turns, a refused station keeps no
// turn, and a turn held by a station that is not writing keeps no one out for longer than the
// wait for it.
TEST_F(StationAreaTest, TurnsNeverKeepAWriterOutNorLetOneIn) {
  Node board(path, 1, 2), a(path, 2, 2, true), b(path, 3, 2, true);
  ASSERT_EQ(board.area->TakeWriteLock(), Code::kOk);
  EXPECT_EQ(a.area->TakeWriteLock(), Code::kLockFailed);
  EXPECT_FALSE(a.turn.held);
  ASSERT_EQ(board.area->ReleaseWriteLock(), Code::kOk);

  ASSERT_EQ(a.area->TakeWriteLock(), Code::kOk);
  EXPECT_TRUE(a.turn.held);
  EXPECT_EQ(b.area->TakeWriteLock(), Code::kLockFailed);
  EXPECT_EQ(board.area->TakeReadLock(), Code::kDosFailure);
  EXPECT_FALSE(b.turn.held);
  // Nobody waits: the turn goes with the write lock.
  ASSERT_EQ(a.area->ReleaseWriteLock(), Code::kOk);
  EXPECT_FALSE(a.turn.held);

  // a keeps a turn without writing: c waits for it once, for its whole wait, and its next
  // write lock does not wait for the turn again; b writes all the same.
  EXPECT_LE(WriteTurns(a.network, a.file, a.turn).Begin(), a.network.lockRetryDelayMilliseconds);
  ASSERT_TRUE(a.turn.held);
  Node c(path, 4, 2, true);
  c.network.lockRetryDelayMilliseconds = 1000;
  EXPECT_EQ(WriteTurns(c.network, c.file, c.turn).Begin(), kLongestWaitForTurnMilliseconds);
  EXPECT_FALSE(c.turn.held);
  EXPECT_EQ(WriteTurns(c.network, c.file, c.turn).Begin(), 0u);
  ASSERT_EQ(b.area->TakeWriteLock(), Code::kOk);
  EXPECT_FALSE(b.turn.held);
  EXPECT_EQ(a.area->TakeWriteLock(), Code::kLockFailed);
  ASSERT_EQ(b.area->ReleaseWriteLock(), Code::kOk);
  ASSERT_EQ(board.area->TakeWriteLock(), Code::kOk);  // the board's program never sees a turn
  ASSERT_EQ(board.area->ReleaseWriteLock(), Code::kOk);
}

}  // namespace
}  // namespace isam::dia
