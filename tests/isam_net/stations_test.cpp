// Stations as separate processes on the same table files (network type 2, distinct station
// numbers): readers and writers, change notification, and many writers at once. A test of the
// engine's insides: it looks at the DIA file's slots and the page stack through internal headers.
#include <gtest/gtest.h>

#include <set>

#include "host/byte_fields.h"
#include "host/file.h"
#include "isam/core/engine_internals.h"
#include "isam/error_codes.h"
#include "isam/file/dia_layout.h"
#include "isam/net/dia_station_area.h"
#include "isam/net/network_block.h"
#include "tests/isam_net/station.h"
#include "tests/support/child_process.h"
#include "tests/support/engine_status.h"
#include "tests/support/table_files.h"
#include "tests/support/temp_dir.h"

namespace isam::testing {
namespace {

using testing_support::ChildProcess;
using testing_support::DumpTable;
using testing_support::Pipe;
using testing_support::RunProgram;
using testing_support::TableDump;

class StationsTest : public ::testing::Test {
 protected:
  StationsTest() : name(dir.File("SHARED")) { EXPECT_OK(CreateTestTable(name)); }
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
  while (area.TakeReadLock() != Code::kOk) {
  }
  holding.Send();
  release.Receive();
  return area.ReleaseReadLock() == Code::kOk ? 0 : 2;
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
  // About two seconds of retries.
  EXPECT_EQ(writer.engine.LockTable(writer.table).code(), Code::kLockFailed);
  EXPECT_EQ(writer.engine.ErrorClass(), ErrorClass::kRetryLater);
  release.Send();
  release.Send();
  EXPECT_EQ(reader2.Wait(), 0);
  EXPECT_EQ(reader3.Wait(), 0);

  ASSERT_OK(writer.engine.LockTable(writer.table));
  ASSERT_OK(writer.engine.LockTable(writer.table));  // does not nest
  ASSERT_OK(writer.engine.UnlockTable(writer.table));
  ChildProcess reader([&] {
    StationEngine station(4);
    if (!station.Open(name)) return 10;
    std::int32_t number = 0;
    const Status found = station.engine.FindKey(station.table, 1, number, Key1(1, 1));
    return found.ok() && number == 1 ? 0 : 11;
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
    const Status refused = station.engine.FindKey(station.table, 1, number, Key1(1, 1));
    if (refused.code() != Code::kReadLockFailed) return 11;
    char buffer[kRecordLength];
    const Status read = station.engine.GetRecord(station.table, 1, buffer, false);
    if (read.errorClass() != ErrorClass::kRetryLater) return 12;
    done.Send();
    locked.Receive();  // unlocked now
    const Status found = station.engine.FindKey(station.table, 1, number, Key1(1, 1));
    return found.ok() && number == 1 ? 0 : 13;
  });
  opened.Receive();
  ASSERT_OK(writer.engine.LockTable(writer.table));
  ASSERT_OK(writer.engine.LockTable(writer.table));  // a second LockTable does nothing
  locked.Send();
  done.Receive();
  ASSERT_OK(writer.engine.UnlockTable(writer.table));  // one UnlockTable releases it
  locked.Send();
  EXPECT_EQ(reader.Wait(), 0);
}

TEST_F(StationsTest, TwoStationsInOneProcess) {
  // Each open of a file is its own lock owner, so two engines in one process are two stations.
  StationEngine a(1), b(2);
  ASSERT_TRUE(a.Open(name));
  ASSERT_TRUE(b.Open(name));
  ASSERT_TRUE(a.AddEntry(1, 1));
  ASSERT_OK(a.engine.LockTable(a.table));
  std::int32_t number = 0;
  EXPECT_EQ(b.engine.FindKey(b.table, 1, number, Key1(1, 1)).code(), Code::kReadLockFailed);
  // The writer holds the gate: three attempts, then refused.
  EXPECT_EQ(b.engine.LockTable(b.table).code(), Code::kLockFailed);
  std::int32_t record = 0;
  EXPECT_EQ(b.engine.AddRecord(b.table, record, RecordFor(2, 1).data()).code(),
            Code::kNotWriteLocked);
  EXPECT_OK(a.engine.UnlockTable(a.table));
  ASSERT_OK(b.engine.FindKey(b.table, 1, number, Key1(1, 1)));
  EXPECT_EQ(number, 1);
}

// Deletions are changes like the adds: only under the write lock, and the other stations learn
// of them through their change bits, with their cached pages of the changed indexes dropped.
TEST_F(StationsTest, DeletionsReachTheOtherStations) {
  StationEngine a(1), b(2);
  ASSERT_TRUE(a.Open(name));
  ASSERT_TRUE(b.Open(name));
  for (int serial = 1; serial <= 100; ++serial) ASSERT_TRUE(a.AddEntry(1, serial));
  std::int32_t number = 0;
  ASSERT_OK(b.engine.FindKey(b.table, 1, number, Key1(1, 70)));
  EXPECT_EQ(b.engine.DeleteKey(b.table, 1, 70, Key1(1, 70)).code(), Code::kNotWriteLocked);
  EXPECT_EQ(b.engine.DeleteRecord(b.table, 70).code(), Code::kNotWriteLocked);

  ASSERT_OK(a.engine.LockTable(a.table));
  for (int serial = 41; serial <= 100; ++serial) {
    ASSERT_OK(a.engine.DeleteKey(a.table, 1, serial, Key1(1, serial)));
    ASSERT_OK(a.engine.DeleteKey(a.table, 2, serial, Key2(1)));
    ASSERT_OK(a.engine.DeleteKey(a.table, 3, serial, Key3(serial)));
    ASSERT_OK(a.engine.DeleteRecord(a.table, serial));
  }
  ASSERT_OK(a.engine.UnlockTable(a.table));

  EXPECT_EQ(b.engine.FindKey(b.table, 1, number, Key1(1, 70)).code(), Code::kKeyNotFound);
  ASSERT_OK(b.engine.FindKey(b.table, 1, number, Key1(1, 40)));
  EXPECT_EQ(number, 40);
  // B takes the two records A freed last and frees record 5 and the first of them again: the
  // free chain's head and count are as A left them, but record 99 is in use and 5 is free.
  ASSERT_OK(b.engine.LockTable(b.table));
  EXPECT_EQ(b.engine.DeleteRecord(b.table, 99).code(), Code::kRecordNotInUse);
  std::int32_t first = 0;
  std::int32_t second = 0;
  ASSERT_OK(b.engine.AddRecord(b.table, first, RecordFor(2, 1).data()));
  ASSERT_OK(b.engine.AddRecord(b.table, second, RecordFor(2, 2).data()));
  EXPECT_EQ(first, 100);
  EXPECT_EQ(second, 99);
  ASSERT_OK(b.engine.DeleteKey(b.table, 1, 5, Key1(1, 5)));
  ASSERT_OK(b.engine.DeleteKey(b.table, 2, 5, Key2(1)));
  ASSERT_OK(b.engine.DeleteKey(b.table, 3, 5, Key3(5)));
  ASSERT_OK(b.engine.DeleteRecord(b.table, 5));
  ASSERT_OK(b.engine.DeleteRecord(b.table, 100));
  ASSERT_OK(b.engine.UnlockTable(b.table));
  ASSERT_OK(a.engine.LockTable(a.table));
  EXPECT_EQ(a.engine.DeleteRecord(a.table, 5).code(), Code::kRecordNotInUse);
  EXPECT_OK(a.engine.DeleteRecord(a.table, 99));
  ASSERT_OK(a.engine.UnlockTable(a.table));
  EXPECT_TRUE(a.Close());
  EXPECT_TRUE(b.Close());
  const TableDump dump = DumpTable(name);
  EXPECT_EQ(dump.problem, "");
  const testing_support::ProgramRun check = RunProgram({"vdisam", {"check", name}});
  EXPECT_EQ(check.Status(), 0) << check.out;
}

// The writer keeps the gate byte for its whole write lock: a station that opens the table
// meanwhile is told to retry (class 2) rather than finding the writer's dirty flag on disk
// (10010, which no retry mends).
TEST_F(StationsTest, OpeningDuringAnotherStationsWriteLockIsRetried) {
  StationEngine writer(1);
  ASSERT_TRUE(writer.Open(name));
  ASSERT_OK(writer.engine.LockTable(writer.table));
  std::int32_t record = 0;
  ASSERT_OK(writer.engine.AddRecord(writer.table, record, RecordFor(1, 1).data()));
  StationEngine opener(2);
  EXPECT_EQ(opener.engine.OpenTable(opener.table, name, {.shared = true}).code(),
            Code::kOpenGateFailed);
  EXPECT_EQ(opener.engine.ErrorClass(), ErrorClass::kRetryLater);
  ASSERT_OK(writer.engine.UnlockTable(writer.table));
  ASSERT_OK(opener.engine.OpenTable(opener.table, name, {.shared = true}));
  char buffer[kRecordLength];
  ASSERT_OK(opener.engine.GetRecord(opener.table, 1, buffer, false));
  EXPECT_EQ(std::string(buffer, kRecordLength), RecordFor(1, 1));
}

int CachedPages(StationEngine& station, int index) {
  int count = 0;
  const Table* table = EngineInternals::TableOf(station.engine, station.table);
  EngineInternals::State(station.engine).pages.ForEachNode([&](const PageNode& node) {
    if (node.table == table && node.index == index) ++count;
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
    ASSERT_OK(b.engine.SearchKey(b.table, static_cast<std::uint16_t>(key), number, first));
  }
  ASSERT_GT(CachedPages(b, 1), 0);
  ASSERT_GT(CachedPages(b, 2), 0);
  const NetworkBlock before = *EngineInternals::TableOf(b.engine, b.table)->network;

  ChildProcess a([&] {
    StationEngine station(1);
    if (!station.Open(name)) return 10;
    std::int32_t record = 0;
    const std::string bytes = RecordFor(1, 7);
    const bool added = station.engine.LockTable(station.table).ok() &&
                       station.engine.AddRecord(station.table, record, bytes.data()).ok() &&
                       station.engine.AddKey(station.table, 2, record, Key2(1)).ok();
    return added && station.engine.UnlockTable(station.table).ok() ? 0 : 11;
  });
  ASSERT_EQ(a.Wait(), 0);

  ASSERT_OK(b.engine.FindKey(b.table, 2, number, Key2(1)));
  EXPECT_EQ(number, 2);
  const NetworkBlock& after = *EngineInternals::TableOf(b.engine, b.table)->network;
  for (int header = 0; header <= 3; ++header) {
    const bool changed = header == 0 || header == 2;
    EXPECT_EQ(after.headerRereads[header] - before.headerRereads[header], changed ? 1u : 0u)
        << header;
    EXPECT_EQ(after.pageDrops[header] - before.pageDrops[header], header == 2 ? 1u : 0u) << header;
  }
  EXPECT_GT(CachedPages(b, 1), 0);  // index 1 kept its pages
  host::File file;
  ASSERT_EQ(host::File::Open(name + ".DIA", host::Access::kReadOnly, &file), host::DosError::kOk);
  std::uint8_t slot = 0xEE;
  std::size_t got = 0;
  EXPECT_EQ(file.ReadAt(dia::SlotOffset(2, 1), &slot, 1, &got), host::DosError::kOk);
  EXPECT_EQ(slot, 0);
}

// Another writer that leaves a header which cannot describe the files (here written straight
// into them, with this station's change bits set as a writer's unlock sets them) is refused when
// the notice makes this station re-read it, as it would be at open: the table's record length
// never changes under its callers, whose buffers are of that length. Once the header is right
// again the station goes on.
TEST_F(StationsTest, HeadersRereadOnANoticePassTheOpensChecks) {
  StationEngine a(1);
  ASSERT_TRUE(a.Open(name));
  StationEngine b(2);
  ASSERT_TRUE(b.Open(name));
  ASSERT_TRUE(b.AddEntry(2, 1));
  char record[kRecordLength];
  ASSERT_OK(a.engine.GetRecord(a.table, 1, record, false));
  host::File data, index, dia;
  ASSERT_EQ(host::File::Open(name + ".DAT", host::Access::kReadWrite, &data), host::DosError::kOk);
  ASSERT_EQ(host::File::Open(name + ".IX", host::Access::kReadWrite, &index), host::DosError::kOk);
  ASSERT_EQ(host::File::Open(name + ".DIA", host::Access::kReadWrite, &dia), host::DosError::kOk);
  auto putLong = [](host::File& file, std::uint64_t at, std::int32_t value) {
    std::uint8_t bytes[4];
    host::PutLong(bytes, 0, value);
    std::size_t put = 0;
    EXPECT_EQ(file.WriteAt(at, bytes, 4, &put), host::DosError::kOk);
  };
  auto notify = [&](int header) {
    // Station 1's slot (one byte for three keys): the header's bit and "something changed".
    const std::uint8_t bits = static_cast<std::uint8_t>((1u << header) | (1u << 4));
    std::size_t put = 0;
    EXPECT_EQ(dia.WriteAt(dia::SlotOffset(1, 1), &bits, 1, &put), host::DosError::kOk);
  };
  const std::uint64_t index2Base = 62 * 8 + 564;
  struct Case {
    const char* what;
    host::File* file;
    std::uint64_t offset;
    std::int32_t damaged, sound;
    int header;
  };
  const Case cases[] = {
      {"record length 200", &data, 12, 200, kRecordLength, 0},
      {"records in use 7FFFFFFF", &data, 8, INT32_MAX, 1, 0},
      {"index 2: pages in use 2^30 - 1", &index, index2Base + 8, (1 << 30) - 1, 1, 2},
      {"index 2: root past the pages in use", &index, index2Base + 16, 5, 1, 2},
  };
  for (const Case& c : cases) {
    putLong(*c.file, c.offset, c.damaged);
    notify(c.header);
    EXPECT_EQ(a.engine.GetRecord(a.table, 1, record, false).code(), Code::kCorruptHeader) << c.what;
    EXPECT_EQ(a.engine.RecordLength(a.table), kRecordLength) << c.what;
    std::int32_t number = 0;
    EXPECT_EQ(a.engine.FindKey(a.table, 2, number, Key2(2)).code(), Code::kCorruptHeader) << c.what;
    putLong(*c.file, c.offset, c.sound);
    ASSERT_OK(a.engine.FindKey(a.table, 2, number, Key2(2))) << c.what;
    EXPECT_EQ(number, 1) << c.what;
  }
  ASSERT_OK(a.engine.GetRecord(a.table, 1, record, false));
  EXPECT_EQ(std::string(record, kRecordLength), RecordFor(2, 1));
  EXPECT_TRUE(a.AddEntry(1, 1));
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
      return station.Close() ? 0 : 12;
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
    ASSERT_OK(reader.engine.GetRecord(reader.table, r, buffer, false));
    records.insert(std::string(buffer, kRecordLength));
  }
  EXPECT_EQ(records.size(), static_cast<std::size_t>(kStations * kEach));
  for (int s = 1; s <= kStations; ++s) {
    for (int i = 1; i <= kEach; ++i) {
      std::int32_t number = 0;
      ASSERT_OK(
          reader.engine.FindKey(reader.table, 1, number, Key1(static_cast<std::uint8_t>(s), i)))
          << s << " " << i;
      char buffer[kRecordLength];
      EXPECT_OK(reader.engine.GetRecord(reader.table, number, buffer, false));
      ASSERT_EQ(std::string(buffer, kRecordLength), RecordFor(static_cast<std::uint8_t>(s), i));
    }
  }
  const std::string entries = "entries " + std::to_string(kStations * kEach) + "\n";
  std::size_t indexesComplete = 0;
  for (std::size_t at = 0; (at = dump.text.find(entries, at)) != std::string::npos; ++at) {
    ++indexesComplete;
  }
  EXPECT_EQ(indexesComplete, 3u);
  const testing_support::ProgramRun check = RunProgram({"vdisam", {"check", name}});
  EXPECT_EQ(check.exitCode, 0) << check.out;
}

// Writers that add and remove entries at once, each in save mode or not: every station's
// records reuse the slots the others freed, and the table ends with exactly the entries that
// were not removed.
TEST_F(StationsTest, ManyWritersAddingAndRemovingKeepExactlyTheSurvivors) {
  constexpr int kStations = 6;
  constexpr int kEach = 120;
  const auto removed = [](int serial) { return serial % 3 != 0; };
  Pipe start;
  std::vector<ChildProcess> writers;
  for (int s = 1; s <= kStations; ++s) {
    writers.emplace_back([&, s] {
      start.Receive();
      StationEngine station(static_cast<std::uint16_t>(s));
      if (!station.Open(name, s % 2 == 0)) return 10;
      const auto owner = static_cast<std::uint8_t>(s);
      std::vector<std::int32_t> numbers(kEach + 1);
      for (int i = 1; i <= kEach; ++i) {
        if (!station.AddEntry(owner, i, &numbers[i])) return 11;
        // Each entry is removed two adds later, under a write lock of its own.
        const int old = i - 2;
        if (old < 1 || !removed(old)) continue;
        if (!station.Retry([&] { return station.engine.LockTable(station.table); })) return 12;
        Engine& engine = station.engine;
        if (!engine.DeleteKey(station.table, 1, numbers[old], Key1(owner, old)).ok() ||
            !engine.DeleteKey(station.table, 2, numbers[old], Key2(owner)).ok() ||
            !engine.DeleteKey(station.table, 3, numbers[old], Key3(old)).ok() ||
            !engine.DeleteRecord(station.table, numbers[old]).ok()) {
          return 13;
        }
        if (!station.Retry([&] { return engine.UnlockTable(station.table); })) return 14;
      }
      return station.Close() ? 0 : 15;
    });
  }
  for (int s = 1; s <= kStations; ++s) start.Send();
  for (auto& w : writers) EXPECT_EQ(w.Wait(), 0);

  StationEngine reader(9);
  ASSERT_TRUE(reader.Open(name));
  // The freed slots were taken again: far fewer records than were ever added.
  EXPECT_LT(reader.engine.HighestRecordNumber(reader.table), kStations * kEach / 2);
  for (int s = 1; s <= kStations; ++s) {
    for (int i = 1; i <= kEach; ++i) {
      const auto owner = static_cast<std::uint8_t>(s);
      std::int32_t number = 0;
      const Status found = reader.engine.FindKey(reader.table, 1, number, Key1(owner, i));
      // The last two of each station were never due for removal.
      if (removed(i) && i <= kEach - 2) {
        EXPECT_EQ(found.code(), Code::kKeyNotFound) << s << " " << i;
        continue;
      }
      ASSERT_OK(found) << s << " " << i;
      char buffer[kRecordLength];
      EXPECT_OK(reader.engine.GetRecord(reader.table, number, buffer, false));
      EXPECT_EQ(std::string(buffer, kRecordLength), RecordFor(owner, i));
    }
  }
  EXPECT_TRUE(reader.Close());
  const TableDump dump = DumpTable(name);
  EXPECT_EQ(dump.problem, "");
  const testing_support::ProgramRun check = RunProgram({"vdisam", {"check", name}});
  EXPECT_EQ(check.exitCode, 0) << check.out;
}

}  // namespace
}  // namespace isam::testing
