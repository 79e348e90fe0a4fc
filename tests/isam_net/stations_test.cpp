// Stations as separate processes on the same table files (network type 2, distinct station
// numbers): readers and writers, change notification, and many writers at once.
#include <gtest/gtest.h>

#include <set>

#include "isam/core/engine_state.h"
#include "isam/error_codes.h"
#include "isam/net/dia_layout.h"
#include "isam/net/dia_station_area.h"
#include "isam/net/network_block.h"
#include "tests/isam_net/processes.h"
#include "tests/isam_net/station.h"
#include "tests/isam_net/table_dump.h"
#include "tests/support/temp_dir.h"

namespace isam::testing {
namespace {

class StationsTest : public ::testing::Test {
 protected:
  StationsTest() : name(dir.File("SHARED")) { CreateTestTable(name); }
  testing_support::TempDir dir;
  std::string name;
};

// A DOS program in the middle of a read: it holds its own slot until told to let go.
int HoldReadLock(const std::string& dia, std::uint16_t station, Pipe& holding, Pipe& release) {
  NetworkLayer network;
  network.stationNumber = station;
  network.Start(kNetTypeDosSharing);
  host::File file;
  if (host::File::Open(dia, host::Access::kReadWrite, &file) != host::DosError::kOk) return 1;
  dia::StationArea area(network, file, 3);
  while (area.TakeReadLock() != 0) {
  }
  holding.Send();
  release.Receive();
  return area.ReleaseReadLock() == 0 ? 0 : 2;
}

TEST_F(StationsTest, ReadersAndWritersExcludeEachOther) {
  StationEngine writer(1);
  ASSERT_TRUE(writer.Open(name)) << writer.Failure();
  ASSERT_TRUE(writer.AddEntry(1, 1));

  Pipe holding, release;
  ChildProcess reader2([&] { return HoldReadLock(name + ".DIA", 2, holding, release); });
  ChildProcess reader3([&] { return HoldReadLock(name + ".DIA", 3, holding, release); });
  holding.Receive();
  holding.Receive();
  writer.engine.LockTable(writer.table);  // about two seconds of retries
  EXPECT_EQ(writer.engine.OpError(), code::kLockFailed);
  EXPECT_EQ(writer.engine.ErrorClass(), kClassRetryLater);
  release.Send();
  release.Send();
  EXPECT_EQ(reader2.Wait(), 0);
  EXPECT_EQ(reader3.Wait(), 0);

  writer.engine.LockTable(writer.table);
  ASSERT_TRUE(writer.engine.OpOk()) << writer.Failure();
  writer.engine.LockTable(writer.table);  // does not nest
  ASSERT_TRUE(writer.engine.OpOk());
  writer.engine.UnlockTable(writer.table);
  ASSERT_TRUE(writer.engine.OpOk());
  ChildProcess reader([&] {
    StationEngine station(4);
    if (!station.Open(name)) return 10;
    std::int32_t number = 0;
    station.engine.FindKey(station.table, 1, number, Key1(1, 1));
    return station.engine.OpOk() && number == 1 ? 0 : 11;
  });
  EXPECT_EQ(reader.Wait(), 0);
}

TEST_F(StationsTest, WriteLockedTableRefusesReaders) {
  StationEngine writer(1);
  ASSERT_TRUE(writer.Open(name));
  ASSERT_TRUE(writer.AddEntry(1, 1));
  Pipe opened, locked, done;
  ChildProcess reader([&] {
    StationEngine station(4);
    if (!station.Open(name)) return 10;
    opened.Send();
    locked.Receive();
    std::int32_t number = 0;
    station.engine.FindKey(station.table, 1, number, Key1(1, 1));
    if (station.engine.OpError() != code::kReadLockFailed) return 11;
    char buffer[kRecordLength];
    station.engine.GetRecord(station.table, 1, buffer, false);
    if (station.engine.ErrorClass() != kClassRetryLater) return 12;
    done.Send();
    locked.Receive();  // unlocked now
    station.engine.FindKey(station.table, 1, number, Key1(1, 1));
    return station.engine.OpOk() && number == 1 ? 0 : 13;
  });
  opened.Receive();
  writer.engine.LockTable(writer.table);
  writer.engine.LockTable(writer.table);  // a second LockTable does nothing
  ASSERT_TRUE(writer.engine.OpOk());
  locked.Send();
  done.Receive();
  writer.engine.UnlockTable(writer.table);  // one UnlockTable releases it
  ASSERT_TRUE(writer.engine.OpOk());
  locked.Send();
  EXPECT_EQ(reader.Wait(), 0);
}

TEST_F(StationsTest, TwoStationsInOneProcess) {
  // Each open of a file is its own lock owner, so two engines in one process are two stations.
  StationEngine a(1), b(2);
  ASSERT_TRUE(a.Open(name));
  ASSERT_TRUE(b.Open(name));
  ASSERT_TRUE(a.AddEntry(1, 1));
  a.engine.LockTable(a.table);
  ASSERT_TRUE(a.engine.OpOk());
  std::int32_t number = 0;
  b.engine.FindKey(b.table, 1, number, Key1(1, 1));
  EXPECT_EQ(b.engine.OpError(), code::kReadLockFailed);
  b.engine.LockTable(b.table);  // the writer holds the gate: three attempts, then refused
  EXPECT_EQ(b.engine.OpError(), code::kLockFailed);
  std::int32_t record = 0;
  b.engine.AddRecord(b.table, record, RecordFor(2, 1).data());
  EXPECT_EQ(b.engine.OpError(), code::kNotWriteLocked);
  a.engine.UnlockTable(a.table);
  b.engine.FindKey(b.table, 1, number, Key1(1, 1));
  ASSERT_TRUE(b.engine.OpOk()) << b.Failure();
  EXPECT_EQ(number, 1);
}

// The writer keeps the gate byte for its whole write lock: a station that opens the table
// meanwhile is told to retry (class 2) rather than finding the writer's dirty flag on disk
// (10010, which no retry mends).
TEST_F(StationsTest, OpeningDuringAnotherStationsWriteLockIsRetried) {
  StationEngine writer(1);
  ASSERT_TRUE(writer.Open(name));
  writer.engine.LockTable(writer.table);
  std::int32_t record = 0;
  writer.engine.AddRecord(writer.table, record, RecordFor(1, 1).data());
  ASSERT_TRUE(writer.engine.OpOk()) << writer.Failure();
  StationEngine opener(2);
  opener.engine.OpenTable(opener.table, name, false, false, false, true);
  EXPECT_EQ(opener.engine.OpError(), code::kOpenGateFailed);
  EXPECT_EQ(opener.engine.ErrorClass(), kClassRetryLater);
  writer.engine.UnlockTable(writer.table);
  ASSERT_TRUE(writer.engine.OpOk());
  opener.engine.OpenTable(opener.table, name, false, false, false, true);
  ASSERT_TRUE(opener.engine.OpOk()) << opener.Failure();
  char buffer[kRecordLength];
  opener.engine.GetRecord(opener.table, 1, buffer, false);
  ASSERT_TRUE(opener.engine.OpOk());
  EXPECT_EQ(std::string(buffer, kRecordLength), RecordFor(1, 1));
}

int CachedPages(StationEngine& station, int index) {
  int count = 0;
  station.engine.State().pages.ForEachNode([&](const PageNode& node) {
    if (node.table == station.table && node.index == index) ++count;
  });
  return count;
}

TEST_F(StationsTest, ChangeNotificationRereadsOnlyWhatChanged) {
  StationEngine b(2);
  ASSERT_TRUE(b.Open(name));
  ASSERT_TRUE(b.AddEntry(2, 1));
  std::int32_t number = 0;
  for (int key = 1; key <= 3; ++key) {
    KeyString first;
    b.engine.SearchKey(b.table, static_cast<std::uint16_t>(key), number, first);
    ASSERT_TRUE(b.engine.OpOk());
  }
  ASSERT_GT(CachedPages(b, 1), 0);
  ASSERT_GT(CachedPages(b, 2), 0);
  const NetworkBlock before = *b.table->network;

  ChildProcess a([&] {
    StationEngine station(1);
    if (!station.Open(name)) return 10;
    station.engine.LockTable(station.table);
    std::int32_t record = 0;
    const std::string bytes = RecordFor(1, 7);
    station.engine.AddRecord(station.table, record, bytes.data());
    station.engine.AddKey(station.table, 2, record, Key2(1));
    station.engine.UnlockTable(station.table);
    return station.engine.OpOk() ? 0 : 11;
  });
  ASSERT_EQ(a.Wait(), 0);

  b.engine.FindKey(b.table, 2, number, Key2(1));
  ASSERT_TRUE(b.engine.OpOk()) << b.Failure();
  EXPECT_EQ(number, 2);
  const NetworkBlock& after = *b.table->network;
  for (int header = 0; header <= 3; ++header) {
    const bool changed = header == 0 || header == 2;
    EXPECT_EQ(after.headerRereads[header] - before.headerRereads[header], changed ? 1u : 0u)
        << header;
    EXPECT_EQ(after.pageDrops[header] - before.pageDrops[header], header == 2 ? 1u : 0u)
        << header;
  }
  EXPECT_GT(CachedPages(b, 1), 0);  // index 1 kept its pages
  host::File file;
  ASSERT_EQ(host::File::Open(name + ".DIA", host::Access::kReadOnly, &file), host::DosError::kOk);
  std::uint8_t slot = 0xEE;
  std::size_t got = 0;
  EXPECT_EQ(file.ReadAt(dia::SlotOffset(2, 1), &slot, 1, &got), host::DosError::kOk);
  EXPECT_EQ(slot, 0);
}

TEST_F(StationsTest, ManyWritersAddEverythingExactlyOnce) {
  constexpr int kStations = 8;
  constexpr int kEach = 150;
  // All start together: the table has no DIA file yet, so they also race to create it.
  Pipe start;
  std::vector<ChildProcess> writers;
  for (int s = 1; s <= kStations; ++s) {
    writers.emplace_back([&, s] {
      start.Receive();
      StationEngine station(static_cast<std::uint16_t>(s));
      if (!station.Open(name)) return 10;
      for (int i = 1; i <= kEach; ++i) {
        if (!station.AddEntry(static_cast<std::uint8_t>(s), i)) return 11;
      }
      station.Close();
      return station.engine.OpOk() ? 0 : 12;
    });
  }
  for (int s = 1; s <= kStations; ++s) start.Send();
  for (auto& w : writers) EXPECT_EQ(w.Wait(), 0);

  const TableDump dump = DumpTable(name);
  EXPECT_EQ(dump.problem, "");
  StationEngine reader(9);
  ASSERT_TRUE(reader.Open(name));
  std::set<std::string> records;
  for (std::int32_t r = 1; r <= kStations * kEach; ++r) {
    char buffer[kRecordLength];
    reader.engine.GetRecord(reader.table, r, buffer, false);
    ASSERT_TRUE(reader.engine.OpOk());
    records.insert(std::string(buffer, kRecordLength));
  }
  EXPECT_EQ(records.size(), static_cast<std::size_t>(kStations * kEach));
  for (int s = 1; s <= kStations; ++s) {
    for (int i = 1; i <= kEach; ++i) {
      std::int32_t number = 0;
      reader.engine.FindKey(reader.table, 1, number, Key1(static_cast<std::uint8_t>(s), i));
      ASSERT_TRUE(reader.engine.OpOk()) << s << " " << i;
      char buffer[kRecordLength];
      reader.engine.GetRecord(reader.table, number, buffer, false);
      ASSERT_EQ(std::string(buffer, kRecordLength), RecordFor(static_cast<std::uint8_t>(s), i));
    }
  }
  const std::string entries = "entries " + std::to_string(kStations * kEach) + "\n";
  std::size_t indexesComplete = 0;
  for (std::size_t at = 0; (at = dump.text.find(entries, at)) != std::string::npos; ++at) {
    ++indexesComplete;
  }
  EXPECT_EQ(indexesComplete, 3u);
  std::string output;
  EXPECT_EQ(RunProgram({std::string(VD_BIN_DIR) + "/vdisam", "check", name}, &output), 0)
      << output;
}

}  // namespace
}  // namespace isam::testing
