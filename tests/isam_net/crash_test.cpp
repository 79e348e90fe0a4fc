// Save mode against interrupted changes: a station killed after every single file write inside
// AddRecord and AddKey (splits and shifts included), writes that fail, and change logs that a
// station finds when it opens the table. A test of the engine's insides: it writes change logs
// into DIA files through the internal headers of the change log and the DIA layout.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>

#include "host/byte_fields.h"
#include "host/fault.h"
#include "isam/error_codes.h"
#include "isam/file/dia_layout.h"
#include "isam/log/change_log.h"
#include "tests/isam_net/station.h"
#include "tests/support/child_process.h"
#include "tests/support/engine_status.h"
#include "tests/support/table_files.h"
#include "tests/support/temp_dir.h"

namespace isam::testing {
namespace {

using testing_support::ChildProcess;
using testing_support::DumpTable;
using testing_support::kKilledBySigkill;
using testing_support::RunProgram;
using testing_support::TableDump;

using Operation = std::function<bool(StationEngine&)>;

std::string VdisamCheck(const std::string& name) {
  const testing_support::ProgramRun check = RunProgram({"vdisam", {"check", name}});
  return check.Status() == 0
             ? ""
             : "vdisam check exit " + std::to_string(check.Status()) + ": " + check.out;
}

class CrashTest : public ::testing::Test {
 protected:
  CrashTest() : name(dir.File("SAVED")) { EXPECT_OK(CreateTestTable(name)); }
  ~CrashTest() override { host::fault::Reset(); }

  // Fills the table without a network: records 1..count, the first `keyed` of them with their
  // key 1 in ascending order.
  void Fill(int count, int keyed = -1) {
    if (keyed < 0) keyed = count;
    StationEngine station(0, 0);
    ASSERT_TRUE(station.Open(name, false, false));
    for (int i = 1; i <= count; ++i) {
      std::int32_t number = 0;
      const std::string record = RecordFor(0, i);
      ASSERT_OK(station.engine.AddRecord(station.table, number, record.data()));
      if (i <= keyed) {
        ASSERT_OK(station.engine.AddKey(station.table, 1, number, Key1(0, i)));
      }
    }
  }
  void Snapshot() {
    for (const char* ext : {".DAT", ".IX", ".DIA"}) saved[ext] = ReadFile(ext);
  }
  void Restore() {
    for (const auto& [ext, bytes] : saved) dir.Write("SAVED" + ext, bytes);
  }
  std::string ReadFile(const std::string& ext) {
    return host::FileExists(name + ext) ? dir.Read("SAVED" + ext) : std::string();
  }

  // Runs the operation in save mode on station 2 inside a write lock; with a kill count the
  // process dies right after that many file writes of the operation and the unlock (with
  // powerCut, the power fails there: what no forced write made durable is lost, or with a seed
  // only some of it).
  int RunInChild(const Operation& operation, std::int64_t killAfter, bool powerCut = false,
                 std::uint32_t seed = 0) {
    ChildProcess child([&] {
      StationEngine station(2, network ? 2 : 0);
      if (!station.Open(name, true, network)) return 100;
      if (!station.Retry([&] { return station.engine.LockTable(station.table); })) return 101;
      if (killAfter > 0 && powerCut) {
        host::fault::PowerCutAfterWrites(killAfter, seed != 0, seed);
      } else if (killAfter > 0) {
        host::fault::KillAfterWrites(killAfter);
      } else {
        host::fault::Reset();
      }
      if (!operation(station)) return 102;
      const auto writes = host::fault::WritesCounted();
      if (!station.engine.UnlockTable(station.table).ok()) return 103;
      return static_cast<int>(writes);
    });
    return child.Wait();
  }

  // Kills the operation after each of its writes in turn; each time the next opener must find
  // the table as it was before the operation, or as after it once the operation completed.
  // With readerOpen another station has the table open all along and repairs it on its next
  // read instead of at its open.
  void CrashEverywhere(const Operation& operation, bool readerOpen = false) {
    Snapshot();
    const TableDump before = DumpTable(name);
    ASSERT_EQ(before.problem, "");
    const int writes = RunInChild(operation, 0);
    ASSERT_GT(writes, 0);
    ASSERT_LT(writes, 100);
    const TableDump after = DumpTable(name);
    ASSERT_EQ(after.problem, "");
    ASSERT_NE(before.text, after.text);
    for (int k = 1; k <= writes + 3; ++k) {
      Restore();
      StationEngine reader(4);
      if (readerOpen) {
        ASSERT_TRUE(reader.Open(name)) << reader.Failure();
      }
      const int result = RunInChild(operation, k);
      if (readerOpen) {
        std::int32_t number = 0;
        ASSERT_OK(reader.engine.FindKey(reader.table, 1, number, Key1(0, 1)))
            << "after write " << k;
        EXPECT_EQ(number, 1);
        EXPECT_TRUE(reader.Close());
      } else {
        StationEngine next(3, network ? 2 : 0);
        ASSERT_TRUE(next.Open(name, true, network))
            << "after write " << k << ": " << next.Failure();
      }
      const TableDump now = DumpTable(name);
      ASSERT_EQ(now.problem, "") << "after write " << k;
      const bool completed = k >= writes;
      EXPECT_TRUE(result == kKilledBySigkill || (result == writes && k > writes)) << k;
      EXPECT_EQ(now.text, completed ? after.text : before.text) << "killed after write " << k;
      ASSERT_EQ(VdisamCheck(name), "") << "after write " << k;
    }
  }

  // Fails each write of the operation once, in this process; each time the operation must
  // report the undo and leave the table as it was.
  void FailEverywhere(const Operation& operation, Code expectedCode) {
    Snapshot();
    const TableDump before = DumpTable(name);
    for (int k = 0;; ++k) {
      Restore();
      StationEngine station(2, network ? 2 : 0);
      ASSERT_TRUE(station.Open(name, true, network));
      EXPECT_OK(station.engine.LockTable(station.table));
      host::fault::FailOnceAfterWrites(k);
      const bool ok = operation(station);
      const auto code = station.engine.OpError();
      const auto writes = host::fault::WritesCounted();
      host::fault::Reset();
      EXPECT_OK(station.engine.UnlockTable(station.table));
      EXPECT_TRUE(station.Close());
      if (ok) {
        ASSERT_GT(k, 0);
        ASSERT_LE(writes, k) << "a failing write went unnoticed";
        break;
      }
      EXPECT_EQ(code, expectedCode) << "write " << k + 1 << " failed";
      EXPECT_EQ(DumpTable(name).text, before.text) << "write " << k + 1 << " failed";
      ASSERT_EQ(VdisamCheck(name), "");
    }
  }

  void SweepARunOfRemovals(bool powerCut);

  testing_support::TempDir dir;
  std::string name;
  std::map<std::string, std::string> saved;
  // Save mode on network type 2 with Net, or on a table used without any network.
  bool network = true;
};

Operation AddRecordOperation(std::int32_t serial) {
  return [serial](StationEngine& station) {
    std::int32_t number = 0;
    const std::string record = RecordFor(2, serial);
    return station.engine.AddRecord(station.table, number, record.data()).ok();
  };
}

Operation AddKeyOperation(std::int32_t serial) {
  return [serial](StationEngine& station) {
    // Index 1 is unique by key; the entry points at an existing record.
    return station.engine.AddKey(station.table, 1, 1, Key1(0, serial)).ok();
  };
}

Operation DeleteKeyOperation(std::int32_t serial) {
  return [serial](StationEngine& station) {
    return station.engine.DeleteKey(station.table, 1, serial, Key1(0, serial)).ok();
  };
}

Operation DeleteRecordOperation(std::int32_t number) {
  return [number](StationEngine& station) {
    return station.engine.DeleteRecord(station.table, number).ok();
  };
}

TEST_F(CrashTest, KilledInsideAddRecord) {
  Fill(3);
  CrashEverywhere(AddRecordOperation(4));
}

TEST_F(CrashTest, KilledInsideAddRecordTakingAFreedRecord) {
  Fill(5, 1);
  // Another program freed records 4 and 2: chain 4 -> 2 -> end.
  std::string data = ReadFile(".DAT");
  auto put = [&](std::size_t at, std::int32_t value) {
    host::PutLong(host::ByteSpan(reinterpret_cast<std::uint8_t*>(data.data()), data.size()), at,
                  value);
  };
  put(0, 4);
  put(4, 2);
  put(4 * kRecordLength, 2);
  put(2 * kRecordLength, -1);
  dir.Write("SAVED.DAT", data);
  CrashEverywhere(AddRecordOperation(6));
}

TEST_F(CrashTest, KilledInsideAddKeyOfALeaf) {
  Fill(10);
  CrashEverywhere(AddKeyOperation(11));
}

TEST_F(CrashTest, KilledInsideARootSplit) {
  Fill(62);
  CrashEverywhere(AddKeyOperation(63));
}

TEST_F(CrashTest, KilledInsideARootSplitRepairedByAReader) {
  Fill(62);
  CrashEverywhere(AddKeyOperation(63), true);
}

TEST_F(CrashTest, KilledInsideARootSplitWithoutANetwork) {
  network = false;
  Fill(62);
  CrashEverywhere(AddKeyOperation(63));
}

TEST_F(CrashTest, KilledInsideAShiftIntoTheLeftSibling) {
  Fill(93);
  CrashEverywhere(AddKeyOperation(94));
}

TEST_F(CrashTest, KilledInsideALeafSplitBelowTheRoot) {
  // Ascending keys: from 94 on the right leaf shifts into its left sibling until both are full;
  // key 126 then splits the right leaf under the root.
  Fill(125);
  CrashEverywhere(AddKeyOperation(126));
}

// Records without keys: the indexes name no free record.
TEST_F(CrashTest, KilledInsideDeleteRecord) {
  Fill(5, 2);
  CrashEverywhere(DeleteRecordOperation(3));
  network = false;
  CrashEverywhere(DeleteRecordOperation(5));
}

// A variable-length record of three physical records goes in one operation.
TEST_F(CrashTest, KilledInsideDeleteVarRecord) {
  Fill(3, 1);
  std::int32_t head = 0;
  {
    StationEngine station(0, 0);
    ASSERT_TRUE(station.Open(name, false, false));
    ASSERT_TRUE(station.engine.AllocVarBuffer(512));
    const std::string logical(100, 'v');  // 34 bytes in the head, two sections of 33
    ASSERT_OK(station.engine.AddVarRecord(station.table, head, logical.data(), 100));
    ASSERT_EQ(head, 6);
  }
  CrashEverywhere([head](StationEngine& station) {
    return station.engine.DeleteVarRecord(station.table, head).ok();
  });
}

TEST_F(CrashTest, KilledInsideDeleteKeyOfALeaf) {
  Fill(10);
  CrashEverywhere(DeleteKeyOperation(5));
}

// Key 32 is the root's only item: its predecessor from the left leaf takes its place, the left
// leaf falls to 30 and merges with the right one, and the root gives way (two pages freed).
TEST_F(CrashTest, KilledInsideAMergeThatShrinksTheRoot) {
  Fill(63);
  CrashEverywhere(DeleteKeyOperation(32));
  network = false;
  CrashEverywhere(DeleteKeyOperation(40), true);
}

TEST_F(CrashTest, KilledInsideABorrowFromTheRightLeaf) {
  Fill(64);
  CrashEverywhere(DeleteKeyOperation(2));
}

// A run that removes entries one after another, each with its key and its record, in one write
// lock: killed after any of its writes, the next opener finds the table as one of the operations
// left it, never between two writes of one.
void CrashTest::SweepARunOfRemovals(bool powerCut) {
  Fill(63);
  // Key 32 is the root's only item: its predecessor takes its place, the two leaves merge and
  // the root gives way; the others then leave the one leaf.
  const std::int32_t removed[] = {32, 3, 4, 5};
  constexpr int kOperations = 8;
  const auto removals = [&removed](int operations) {
    return [&removed, operations](StationEngine& station) {
      int done = 0;
      for (const std::int32_t serial : removed) {
        if (done++ == operations) return true;
        if (!station.engine.DeleteKey(station.table, 1, serial, Key1(0, serial)).ok()) {
          return false;
        }
        if (done++ == operations) return true;
        if (!station.engine.DeleteRecord(station.table, serial).ok()) return false;
      }
      return true;
    };
  };
  // The table after each number of completed operations; the whole run's writes.
  Snapshot();
  std::set<std::string> states;
  int writes = 0;
  for (int operations = 0; operations <= kOperations; ++operations) {
    Restore();
    writes = RunInChild(removals(operations), 0);
    ASSERT_GE(writes, 0);
    ASSERT_LT(writes, 100) << "the run failed";
    const TableDump dump = DumpTable(name);
    ASSERT_EQ(dump.problem, "") << operations;
    states.insert(dump.text);
  }
  ASSERT_EQ(states.size(), static_cast<std::size_t>(kOperations + 1));
  for (int k = 1; k <= writes; ++k) {
    SCOPED_TRACE("after write " + std::to_string(k));
    Restore();
    EXPECT_EQ(RunInChild(removals(kOperations), k, powerCut), kKilledBySigkill);
    StationEngine next(3, network ? 2 : 0);
    ASSERT_TRUE(next.Open(name, true, network)) << next.Failure();
    EXPECT_TRUE(next.Close());
    const TableDump now = DumpTable(name);
    ASSERT_EQ(now.problem, "");
    EXPECT_TRUE(states.contains(now.text));
    ASSERT_EQ(VdisamCheck(name), "");
  }
}

// A run that removes entries one after another, each with its key and its record, in one write
// lock: killed after any of its writes, the next opener finds the table as one of the operations
// left it, never between two writes of one.
TEST_F(CrashTest, KilledAnywhereInARunOfRemovals) { SweepARunOfRemovals(false); }

// The same without a network, the power failing after any write and every change not yet forced
// to the disk lost: the change log is forced before the table's files change, so it is enough to
// put the table right.
TEST_F(CrashTest, PowerCutAnywhereInARunOfRemovals) {
  network = false;
  SweepARunOfRemovals(true);
}

// The log of a deletion is the two header images the board's programs replay: the header
// naming the record as the free head with its first four bytes as the link, then the old one.
TEST_F(CrashTest, ADeletionsLogIsTwoHeaderImages) {
  Fill(5, 2);
  const std::string before = DumpTable(name).text;
  const std::string data = ReadFile(".DAT");
  const auto header = host::BytesOf(data).first(21);
  std::vector<std::uint8_t> naming(header.begin(), header.end());
  host::PutLong(naming, 0, 3);
  const std::int32_t firstBytes = host::GetLong(host::BytesOf(data), 3 * kRecordLength);
  std::string expected(1, '\0');
  for (const auto& entry :
       {change_log::EncodeHeaderImage(0, naming, firstBytes),
        change_log::EncodeHeaderImage(0, std::vector<std::uint8_t>(header.begin(), header.end()),
                                      change_log::kNoLink)}) {
    expected.append(entry.begin(), entry.end());
  }
  EXPECT_EQ(RunInChild(DeleteRecordOperation(3), 1), kKilledBySigkill);
  EXPECT_EQ(ReadFile(".DIA"), expected);
  StationEngine next(3);
  ASSERT_TRUE(next.Open(name, true)) << next.Failure();
  EXPECT_TRUE(next.Close());
  EXPECT_EQ(DumpTable(name).text, before);
  EXPECT_EQ(ReadFile(".DAT"), data);
}

TEST_F(CrashTest, FailingWritesAreUndone) {
  Fill(62);
  FailEverywhere(AddRecordOperation(63), Code::kAddRecordUndone);
  FailEverywhere(AddKeyOperation(63), Code::kAddKeyUndone);
  FailEverywhere(DeleteKeyOperation(32), Code::kDeleteKeyUndone);
}

TEST_F(CrashTest, FailingDeletesOfRecordsAreUndone) {
  Fill(10, 5);
  FailEverywhere(DeleteRecordOperation(7), Code::kDeleteRecordUndone);
  network = false;
  FailEverywhere(DeleteRecordOperation(8), Code::kDeleteRecordUndone);
}

// A table shared with Net on a machine without a network keeps a valid station area in its DIA
// file; a program that then uses it in save mode without Net must still start its log at
// offset 1, or no replay would ever see it.
TEST_F(CrashTest, SaveModeWithoutNetOverAStationArea) {
  network = false;
  Fill(62);
  {
    StationEngine sharer(0, 0);
    ASSERT_TRUE(sharer.Open(name, false, true)) << sharer.Failure();
  }
  ASSERT_EQ(ReadFile(".DIA").size(), dia::ValidSize(3, 0));
  FailEverywhere(AddKeyOperation(63), Code::kAddKeyUndone);
  Restore();
  CrashEverywhere(AddKeyOperation(63));
}

// Logs that a crashed station left behind, as the next opener finds them.
class LogAtOpenTest : public CrashTest {
 protected:
  void WriteDia(const std::vector<std::vector<std::uint8_t>>& entries) {
    std::string bytes(1, '\0');
    for (const auto& e : entries) bytes.append(e.begin(), e.end());
    dir.Write("SAVED.DIA", bytes);
  }
  // The data header of a table with `used` records and a free chain starting at freeHead.
  std::vector<std::uint8_t> DataHeader(std::int32_t freeHead, std::int32_t freeCount,
                                       std::int32_t used) {
    std::vector<std::uint8_t> header(26, 0);
    host::PutLong(header, 0, freeHead);
    host::PutLong(header, 4, freeCount);
    host::PutLong(header, 8, used);
    host::PutLong(header, 12, kRecordLength);
    host::PutLong(header, 16, 3);
    return header;
  }
};

TEST_F(LogAtOpenTest, HeaderImageOfACrashedStationIsRolledBack) {
  Fill(5);
  // The crashed station had taken record 4 from a free chain 4 -> 2; the image restores the
  // chain's head and gives record 4 its link back.
  const auto header = DataHeader(4, 2, 5);
  WriteDia({change_log::EncodeHeaderImage(0, header, 2)});
  StationEngine station(1);
  ASSERT_TRUE(station.Open(name, true)) << station.Failure();
  EXPECT_TRUE(station.Close());
  const std::string data = ReadFile(".DAT");
  EXPECT_EQ(host::GetLong(host::BytesOf(data), 0), 4);
  EXPECT_EQ(host::GetLong(host::BytesOf(data), 4), 2);
  EXPECT_EQ(host::GetLong(host::BytesOf(data), 4 * kRecordLength), 2);
  EXPECT_EQ(ReadFile(".DIA").size(), dia::ValidSize(3, 250));
}

// A header image is a header like the one in the file: one that could not describe the files
// (left by a station that wrote garbage, or damaged on the disk) refuses the open, keeps the log
// for a repair and changes nothing, where it once set counts that overflowed or claimed gigabytes.
TEST_F(LogAtOpenTest, HeaderImagesThatCannotDescribeTheFilesChangeNothing) {
  Fill(5);  // 5 records of 40 bytes; index 1 (key length 8, page size 1060) has page 1 of 1
  auto indexHeader = [](std::int32_t used, std::int32_t pageSize, std::int32_t root,
                        std::int32_t entries) {
    std::vector<std::uint8_t> header(26, 0);
    host::PutLong(header, 0, -1);
    host::PutLong(header, 8, used);
    host::PutLong(header, 12, pageSize);
    host::PutLong(header, 16, root);
    host::PutLong(header, 22, entries);
    return header;
  };
  auto withLength = [this](std::int32_t recordLength) {
    auto header = DataHeader(-1, 0, 5);
    host::PutLong(header, 12, recordLength);
    return header;
  };
  struct Case {
    const char* what;
    std::vector<std::uint8_t> image;
  };
  using change_log::EncodeHeaderImage;
  const Case cases[] = {
      {"records in use 7FFFFFFF", EncodeHeaderImage(0, DataHeader(-1, 0, INT32_MAX), -2)},
      {"20,000,000 records in use", EncodeHeaderImage(0, DataHeader(-1, 0, 20000000), -2)},
      {"negative free count", EncodeHeaderImage(0, DataHeader(-1, -1, 5), -2)},
      {"another record length", EncodeHeaderImage(0, withLength(200), -2)},
      {"a link for a record past those in use", EncodeHeaderImage(0, DataHeader(9, 1, 5), -1)},
      {"pages in use 2^30 - 1", EncodeHeaderImage(1, indexHeader((1 << 30) - 1, 1060, 1, 5), -2)},
      {"pages in use 7FFFFFFF", EncodeHeaderImage(1, indexHeader(INT32_MAX, 1060, 1, 5), -2)},
      {"root past the pages in use", EncodeHeaderImage(1, indexHeader(1, 1060, 2, 5), -2)},
      {"negative entry total", EncodeHeaderImage(1, indexHeader(1, 1060, 1, -1), -2)},
      {"another index's page size", EncodeHeaderImage(1, indexHeader(1, 688, 1, 5), -2)},
  };
  const std::string data = ReadFile(".DAT");
  const std::string index = ReadFile(".IX");
  for (const Case& c : cases) {
    WriteDia({c.image});
    StationEngine station(1);
    EXPECT_FALSE(station.Open(name, true)) << c.what;
    EXPECT_EQ(station.engine.OpError(), Code::kReplayFailed) << c.what;
    EXPECT_EQ(ReadFile(".DIA").size(), 1 + c.image.size()) << c.what;
    EXPECT_EQ(ReadFile(".DAT"), data) << c.what;
    EXPECT_EQ(ReadFile(".IX"), index) << c.what;
  }
  WriteDia({});
  EXPECT_EQ(VdisamCheck(name), "");
}

TEST_F(LogAtOpenTest, LogWithoutEndMarkerCountsAsComplete) {
  Fill(5);
  Snapshot();
  const std::string before = DumpTable(name).text;
  // The log of an AddRecord that had reached the file: used 5 -> 6.
  const auto header = DataHeader(-1, 0, 5);
  {
    StationEngine station(0, 0);
    ASSERT_TRUE(station.Open(name, false, false));
    std::int32_t number = 0;
    EXPECT_OK(station.engine.AddRecord(station.table, number, RecordFor(9, 9).data()));
  }
  ASSERT_NE(DumpTable(name).text, before);
  WriteDia({change_log::EncodeHeaderImage(0, header, change_log::kNoLink)});
  StationEngine station(1);
  ASSERT_TRUE(station.Open(name, true)) << station.Failure();
  EXPECT_TRUE(station.Close());
  EXPECT_EQ(DumpTable(name).text, before);
}

TEST_F(LogAtOpenTest, UnknownEntryWordsRefuseTheOpenAndKeepTheLog) {
  Fill(2);
  for (std::uint16_t word : {63, 999}) {
    std::vector<std::uint8_t> entry(40, 0);
    host::PutWord(entry, 0, word);
    WriteDia({entry});
    StationEngine station(1);
    EXPECT_FALSE(station.Open(name, true));
    EXPECT_EQ(station.engine.OpError(), Code::kReplayFailed) << word;
    EXPECT_EQ(ReadFile(".DIA").size(), 41u) << word;
  }
  StationEngine reader(1);
  EXPECT_FALSE(reader.Open(name, false, true, true));
  EXPECT_EQ(reader.engine.OpError(), Code::kReadOnlyNeedsDia);
}

// A table without a network leaves its DIA file with the first byte alone; a reader that opens
// it with Net and NoLocking (so read-only) cannot write a station area there and must not try.
TEST_F(LogAtOpenTest, NoLockingReaderOfAFreshDia) {
  Fill(1);
  WriteDia({});
  for (std::uint8_t netType : {0, 2}) {
    StationEngine reader(1, netType);
    ASSERT_OK(reader.engine.OpenTable(reader.table, name, {.noLocking = true, .shared = true}))
        << "network type " << int{netType};
    std::string record(kRecordLength, '\0');
    EXPECT_OK(reader.engine.GetRecord(reader.table, 1, record.data(), false));
    EXPECT_EQ(record, RecordFor(0, 1));
    EXPECT_TRUE(reader.Close());
    EXPECT_EQ(ReadFile(".DIA"), std::string(1, '\0'));
  }
}

TEST_F(LogAtOpenTest, MissingDiaIsCreatedAndAnnounced) {
  Fill(1);
  static_cast<void>(host::DeleteFile(name + ".DIA"));  // whether or not Fill left one
  ASSERT_FALSE(host::FileExists(name + ".DIA"));
  StationEngine station(7);
  ASSERT_TRUE(station.Open(name)) << station.Failure();
  const std::string bytes = ReadFile(".DIA");
  ASSERT_EQ(bytes.size(), dia::ValidSize(3, 250));
  EXPECT_EQ(host::GetWord(host::BytesOf(bytes), 1), 2000);
  for (int s = 0; s <= 250; ++s) {
    EXPECT_EQ(static_cast<unsigned char>(bytes[3 + s]), s == 0 || s == 7 ? 0 : 0xFF) << s;
  }
}

}  // namespace
}  // namespace isam::testing

namespace isam::testing {
namespace {

// Without save mode nothing protects the files, but a failed AddKey must not leave half of
// itself in the page stack to be written later (a split below, a failure above).
TEST_F(CrashTest, FailedInsertionOutsideSaveModeNeverReachesTheFiles) {
  Fill(61);
  Snapshot();
  auto run = [&](std::int64_t failAfter, bool* secondOk) {
    Restore();
    StationEngine station(0, 0);
    EXPECT_TRUE(station.Open(name, false, false));
    // A completed insertion whose pages still wait in the page stack...
    EXPECT_OK(station.engine.AddKey(station.table, 1, 1, Key1(0, 62)));
    // ...then the 63rd key of the root: a split, then a new root.
    if (failAfter >= 0) host::fault::FailOnceAfterWrites(failAfter);
    *secondOk = station.engine.AddKey(station.table, 1, 1, Key1(0, 63)).ok();
    const auto writes = host::fault::WritesCounted();
    host::fault::Reset();
    EXPECT_TRUE(station.Close());
    return writes;
  };
  bool ok = false;
  run(-1, &ok);
  ASSERT_TRUE(ok);
  const std::string bothAdded = DumpTable(name).text;
  Restore();
  {
    StationEngine station(0, 0);
    ASSERT_TRUE(station.Open(name, false, false));
    EXPECT_OK(station.engine.AddKey(station.table, 1, 1, Key1(0, 62)));
  }
  const std::string firstAdded = DumpTable(name).text;
  int failures = 0;
  for (int k = 0; k < 10; ++k) {
    const auto writes = run(k, &ok);
    const TableDump dump = DumpTable(name);
    ASSERT_EQ(dump.problem, "") << k;
    EXPECT_EQ(dump.text, ok ? bothAdded : firstAdded) << "write " << k + 1 << " failed";
    ASSERT_EQ(VdisamCheck(name), "") << k;
    if (!ok) ++failures;
    if (ok && writes <= k) break;
  }
  // Each new page grows the index file by a row of zeros, one write each: the split's page
  // (write 1), then the new root above it (write 2).
  EXPECT_EQ(failures, 2);
}

}  // namespace
}  // namespace isam::testing

namespace isam::testing {
namespace {

std::string Hex(const KeyString& key) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  for (std::size_t i = 0; i < key.size(); ++i) {
    out += digits[key[i] >> 4];
    out += digits[key[i] & 15];
  }
  return out;
}

// The tool crashed from outside through VD_FAULT, at every write of a record and a key that
// splits the root, in save mode on a network: the next opener finds the table as before the
// interrupted operation.
TEST_F(CrashTest, VdisamScriptKilledFromTheEnvironment) {
  Fill(62);
  Snapshot();
  const std::string script =
      dir.Write("ADD.SCR", "init 2 8 5\nopen " + name + " save net\nlock\naddrec 4142434445\n" +
                               "addkey 1 1 " + Hex(Key1(0, 63)) + "\nunlock\nclose\n");
  std::string output;
  auto stateAfter = [&](const std::string& fault) {
    Restore();
    testing_support::RunOptions options("vdisam", {"script", script});
    if (!fault.empty()) options.environment = {{"VD_FAULT", fault}};
    const testing_support::ProgramRun run = RunProgram(options);
    output = run.out;
    const int code = run.Status();
    {
      StationEngine next(3);
      EXPECT_TRUE(next.Open(name, true)) << next.Failure();
    }
    const TableDump dump = DumpTable(name);
    EXPECT_EQ(dump.problem, "");
    return std::make_pair(code, dump.text);
  };
  const std::string before = DumpTable(name).text;
  const auto [completedCode, after] = stateAfter("");
  ASSERT_EQ(completedCode, 0) << output;
  ASSERT_EQ(output, "ok 8\nok\nok\nok 63\nok\nok\nok\n");
  Restore();
  {
    StationEngine station(0, 0);
    ASSERT_TRUE(station.Open(name, false, false));
    std::int32_t number = 0;
    std::string record = "ABCDE";
    record.resize(kRecordLength, '\0');
    EXPECT_OK(station.engine.AddRecord(station.table, number, record.data()));
  }
  const std::string withRecord = DumpTable(name).text;
  // Each kill leaves one of the three states, never going back to an earlier one.
  const std::vector<std::string> order = {before, withRecord, after};
  std::size_t reached = 0;
  std::set<std::size_t> states;
  for (int k = 1;; ++k) {
    const auto [code, now] = stateAfter("kill-after-writes:" + std::to_string(k));
    ASSERT_EQ(VdisamCheck(name), "") << k;
    const auto found = std::find(order.begin(), order.end(), now);
    ASSERT_TRUE(found != order.end()) << "killed after write " << k << ":\n" << now;
    const std::size_t state = static_cast<std::size_t>(found - order.begin());
    EXPECT_GE(state, reached) << k;
    reached = state;
    if (code == 0) {
      EXPECT_EQ(state, 2u);
      break;
    }
    ASSERT_EQ(code, kKilledBySigkill);
    states.insert(state);
    ASSERT_LT(k, 200);
  }
  EXPECT_EQ(states.size(), 3u);  // before, with the record, with record and key
}

}  // namespace
}  // namespace isam::testing
