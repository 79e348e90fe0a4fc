// `vdisam rebuild` end to end on the sample board's three tables (as vdload and vdpost filled
// them) with damage planted in their files: each comes back passing `vdisam check`, with the
// entries the programs had given it and every record kept; the board's variable-length records;
// free chains kept or made anew; salvaging a table nobody here knows; the write lock of a shared
// table; and the rebuild killed or stopped after each of its writes.
#include <gtest/gtest.h>

#include <signal.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/vd_file_record.h"
#include "common/wildcat_file_record.h"
#include "common/wildcat_keys.h"
#include "isam/engine.h"
#include "isam/keys.h"
#include "tests/support/engine_status.h"
#include "tests/support/file_reading.h"
#include "tests/support/program_run.h"
#include "tests/support/sweep.h"
#include "tests/support/table_files.h"
#include "tests/support/temp_dir.h"
#include "tests/vdisam/sample_board.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ProgramRun;
using testing_support::ReadTableFiles;
using testing_support::ReadWholeFile;
using testing_support::TableFiles;
using testing_support::TempDir;
using vdisam_testing::RunIn;

std::int32_t LongAt(const std::string& bytes, std::size_t at) {
  std::int32_t value = 0;
  std::memcpy(&value, bytes.data() + at, 4);
  return value;
}

// Writes bytes into a file at offset (extending it when the offset is past its end).
void Patch(const std::string& path, std::uint64_t offset, const std::string& bytes) {
  std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
  ASSERT_TRUE(file) << path;
  file.seekp(static_cast<std::streamoff>(offset));
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}
std::string Long(std::int32_t value) { return std::string(reinterpret_cast<char*>(&value), 4); }
void Append(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::app) << bytes;
}
void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The sample board, filled once; each test works on a copy.
class Rebuild : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    pristine_ = std::make_unique<TempDir>();
    ASSERT_TRUE(vdisam_testing::FillSampleBoard(pristine_->path()));
  }
  static void TearDownTestSuite() { pristine_.reset(); }
  void SetUp() override { fs::copy(pristine_->path(), dir_.path(), fs::copy_options::recursive); }

  // The host path of a table's files without extension, in this test's board or the pristine one.
  std::string Base(const std::string& dosName) const { return BaseIn(dir_.path(), dosName); }
  static std::string Pristine(const std::string& dosName) {
    return BaseIn(pristine_->path(), dosName);
  }
  static std::string BaseIn(const std::string& root, std::string dosName) {
    std::replace(dosName.begin(), dosName.end(), '\\', '/');
    return root + dosName.substr(2);
  }

  ProgramRun Vdisam(
      std::vector<std::string> arguments,
      std::vector<std::pair<std::string, std::optional<std::string>>> environment = {}) {
    return RunIn(dir_.path(), dir_.path(), "vdisam", std::move(arguments), std::move(environment));
  }
  // `vdisam check`: empty when the table is sound, else its report.
  std::string Check(const std::string& table) {
    const ProgramRun run = Vdisam({"check", table});
    return run.exitCode == 0 && run.out == "ok\n" ? "" : run.out + run.err;
  }

  static std::unique_ptr<TempDir> pristine_;
  TempDir dir_;
};

std::unique_ptr<TempDir> Rebuild::pristine_;

// What a table must hold after its rebuild: the records and entries the programs wrote.
void ExpectSameContent(const TableFiles& rebuilt, const TableFiles& original,
                       const std::string& what) {
  ASSERT_EQ(rebuilt.problem, "") << what;
  ASSERT_GE(rebuilt.records.size(), original.records.size()) << what;
  for (std::size_t r = 0; r < original.records.size(); ++r) {
    EXPECT_EQ(rebuilt.records[r], original.records[r]) << what << " record " << r + 1;
  }
  EXPECT_EQ(rebuilt.indexes, original.indexes) << what;
  EXPECT_EQ(rebuilt.dirty, 0) << what;
}

TEST_F(Rebuild, EachTableComesBackWholeFromPlantedDamage) {
  struct Damage {
    const char* name;
    std::function<void(const std::string& base, const TableFiles& table)> plant;
    // The problem the rebuild must report, "" for none; record is its record number.
    std::string problem;
    bool extraRecord = false;
  };
  const std::vector<Damage> damages = {
      {"index file missing",
       [](const std::string& base, const TableFiles&) { fs::remove(base + ".IX"); }, "", false},
      {"index file zeroed",
       [](const std::string& base, const TableFiles&) {
         WriteFile(base + ".IX", std::string(fs::file_size(base + ".IX"), '\0'));
       },
       "", false},
      {"a page that is its own child",
       [](const std::string& base, const TableFiles& table) {
         // Index 1's root page names itself as its leftmost child: a cycle.
         const std::size_t rowSize = [&] {
           std::size_t size = 0;
           for (const auto& header : table.indexHeaders) size += 564 + 62 * header.keyLength;
           return size;
         }();
         Patch(base + ".IX", rowSize * static_cast<std::size_t>(table.indexHeaders[0].root) + 2,
               Long(table.indexHeaders[0].root));
       },
       "", false},
      {"wrong header counts",
       [](const std::string& base, const TableFiles&) {
         Patch(base + ".DAT", 4, Long(3));   // free records
         Patch(base + ".DAT", 8, Long(1));   // records in use
         Patch(base + ".IX", 22, Long(99));  // index 1's entries
       },
       "", false},
      {"dirty flag",
       [](const std::string& base, const TableFiles&) { Patch(base + ".DAT", 20, "\x01"); }, "",
       false},
      {"data header torn (all zeros)",
       [](const std::string& base, const TableFiles&) {
         Patch(base + ".DAT", 0, std::string(21, '\0'));
       },
       "", false},
      {"partial last record",
       [](const std::string& base, const TableFiles& table) {
         Append(base + ".DAT", std::string(static_cast<std::size_t>(table.recordLength) / 2, 'X'));
       },
       "a partial record at the end (", true},
      {"a second record with a key that must be unique",
       [](const std::string& base, const TableFiles& table) {
         Append(base + ".DAT", table.records[0]);
       },
       "its key in index 1, which allows no duplicates, is record 1's; kept without keys", true},
  };
  for (const char* table :
       {vdisam_testing::kBoardFiles, vdisam_testing::kDoorFiles, vdisam_testing::kDoorUsers}) {
    const TableFiles original = ReadTableFiles(Pristine(table));
    ASSERT_EQ(original.problem, "") << table;
    for (const Damage& damage : damages) {
      const std::string what = std::string(table) + ", " + damage.name;
      for (const char* extension : {".DAT", ".IX"}) {
        fs::copy_file(Pristine(table) + extension, Base(table) + extension,
                      fs::copy_options::overwrite_existing);
      }
      damage.plant(Base(table), original);
      const std::string damaged = ReadWholeFile(Base(table) + ".DAT");
      const ProgramRun run = Vdisam({"rebuild", table});
      ASSERT_EQ(run.exitCode, 0) << what << "\n" << run.out << run.err;
      EXPECT_EQ(Check(table), "") << what;
      const TableFiles rebuilt = ReadTableFiles(Base(table));
      ExpectSameContent(rebuilt, original, what);
      const std::string extraNumber = std::to_string(original.records.size() + 1);
      if (!damage.problem.empty()) {
        EXPECT_NE(run.out.find("problem: record " + extraNumber + ": " + damage.problem),
                  std::string::npos)
            << what << "\n"
            << run.out;
        EXPECT_NE(run.out.find("; 1 problem found"), std::string::npos) << what << "\n" << run.out;
      } else {
        EXPECT_NE(run.out.find("; 0 problems found"), std::string::npos) << what << "\n" << run.out;
      }
      // Nothing of the data file is lost: an extra record stays in it; a partial one is cut off
      // (the backup keeps it), so that the file is a whole number of records.
      const std::string data = ReadWholeFile(Base(table) + ".DAT");
      const std::size_t length = static_cast<std::size_t>(original.recordLength);
      const std::size_t cutOff = damaged.size() % length;
      EXPECT_EQ(data.size() % length, 0u) << what;
      EXPECT_EQ(data.size(), damaged.size() - cutOff) << what;
      EXPECT_EQ(data.substr(length), damaged.substr(length, damaged.size() - cutOff - length))
          << what;
      if (cutOff > 0) {
        EXPECT_NE(run.out.find(" of " + std::to_string(length) +
                               " bytes): cut off; its bytes stay in the backup"),
                  std::string::npos)
            << what << "\n"
            << run.out;
      }
      EXPECT_EQ(rebuilt.recordsInUse,
                static_cast<std::int32_t>(original.records.size()) +
                    (damage.extraRecord && damage.problem.rfind("its key", 0) == 0 ? 1 : 0))
          << what;
      // The old files are the backups.
      EXPECT_EQ(ReadWholeFile(Base(table) + ".BAD"), damaged) << what;
    }
  }
}

// A record whose fields cannot give its keys (a name's length byte beyond its field) is reported
// and kept without any entry, in every table.
TEST_F(Rebuild, ARecordWhoseFieldsGiveNoKeysIsKeptWithoutThem) {
  const struct {
    const char* table;
    std::size_t nameOffset;
    const char* reason;
  } cases[] = {
      {vdisam_testing::kBoardFiles, 8,
       "the file name's length byte is 200, above its 12 characters"},
      {vdisam_testing::kDoorFiles, 8,
       "the file name's length byte is 200, above its 12 characters"},
      {vdisam_testing::kDoorUsers, 4,
       "the user name's length byte is 200, above its 25 characters"},
  };
  for (const auto& c : cases) {
    const std::string base = Base(c.table);
    const TableFiles original = ReadTableFiles(base);
    Patch(base + ".DAT", static_cast<std::uint64_t>(original.recordLength) * 2 + c.nameOffset,
          "\xC8");
    const ProgramRun run = Vdisam({"rebuild", c.table});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_EQ(Check(c.table), "") << c.table;
    EXPECT_NE(run.out.find("problem: record 2: its fields give no keys (" + std::string(c.reason) +
                           "); kept without keys"),
              std::string::npos)
        << run.out;
    auto expected = original.indexes;
    for (auto& entries : expected) {
      std::erase_if(entries,
                    [](const testing_support::IndexEntry& e) { return e.recordNumber == 2; });
    }
    const TableFiles rebuilt = ReadTableFiles(base);
    EXPECT_EQ(rebuilt.indexes, expected) << c.table;
    EXPECT_EQ(rebuilt.recordsInUse, original.recordsInUse) << c.table;
    EXPECT_FALSE(rebuilt.free[1]) << c.table;
  }
}

// The summary line gives the records kept, the keys written per index and the problems.
TEST_F(Rebuild, SummaryLineCountsRecordsKeysAndProblems) {
  const ProgramRun run = Vdisam({"rebuild", vdisam_testing::kDoorFiles});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::vector<std::string> lines = testing_support::LinesOf(run.out);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), std::string(vdisam_testing::kDoorFiles) + ": the door's file database");
  const TableFiles table = ReadTableFiles(Base(vdisam_testing::kDoorFiles));
  EXPECT_EQ(lines.back(),
            "rebuilt: 8 records kept (0 free); keys written per index (indexes 1 to 4): 8, 8, 8, " +
                std::to_string(table.indexes[3].size()) + "; 0 problems found");
  EXPECT_EQ(lines[lines.size() - 2],
            "backups of the old files: C:\\WC30\\VD\\FILEDAT.BAD, "
            "C:\\WC30\\VD\\FILEDAT.BIX");
}

// Deleted records (other programs delete them) stay free: a sound chain keeps its order, a lost
// one is made anew in record order, and a record that is neither in use nor linked is reported.
TEST_F(Rebuild, FreeChainIsKeptWhenSoundAndMadeAnewWhenNot) {
  const std::string base = Base(vdisam_testing::kDoorFiles);
  const TableFiles original = ReadTableFiles(base);
  const auto at = [&](std::int32_t record) {
    return static_cast<std::uint64_t>(record) * static_cast<std::uint64_t>(original.recordLength);
  };
  const auto entriesWithout = [&](std::vector<std::int32_t> gone) {
    auto indexes = original.indexes;
    for (auto& entries : indexes) {
      std::erase_if(entries, [&](const testing_support::IndexEntry& e) {
        return std::find(gone.begin(), gone.end(), e.recordNumber) != gone.end();
      });
    }
    return indexes;
  };
  // Records 5 then 3 are free, in that order, and the header says so: the chain stays.
  Patch(base + ".DAT", at(5), Long(3));
  Patch(base + ".DAT", at(3), Long(-1));
  Patch(base + ".DAT", 0, Long(5) + Long(2));
  Patch(base + ".DAT", 20, "\x01");
  ProgramRun run = Vdisam({"rebuild", vdisam_testing::kDoorFiles});
  ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
  EXPECT_EQ(Check(vdisam_testing::kDoorFiles), "");
  TableFiles rebuilt = ReadTableFiles(base);
  EXPECT_EQ(rebuilt.freeHead, 5);
  EXPECT_EQ(rebuilt.freeCount, 2);
  EXPECT_EQ(LongAt(ReadWholeFile(base + ".DAT"), at(5)), 3);
  EXPECT_EQ(rebuilt.indexes, entriesWithout({3, 5}));

  // The header lost the chain, and record 7's first bytes are neither 0 nor a link (with the
  // index file lost too, nothing names it).
  Patch(base + ".DAT", 0, Long(-1) + Long(0));
  Patch(base + ".DAT", at(7), "AAAA");
  fs::remove(base + ".IX");
  run = Vdisam({"rebuild", vdisam_testing::kDoorFiles});
  ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
  EXPECT_EQ(Check(vdisam_testing::kDoorFiles), "");
  rebuilt = ReadTableFiles(base);
  const std::string data = ReadWholeFile(base + ".DAT");
  EXPECT_EQ(rebuilt.freeHead, 3);
  EXPECT_EQ(rebuilt.freeCount, 3);
  EXPECT_EQ(LongAt(data, at(3)), 5);
  EXPECT_EQ(LongAt(data, at(5)), 7);
  EXPECT_EQ(LongAt(data, at(7)), -1);
  EXPECT_EQ(rebuilt.indexes, entriesWithout({3, 5, 7}));
  EXPECT_NE(run.out.find("problem: record 7: its first four bytes (41414141) mark it neither in "
                         "use nor deleted; made free"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("repaired: free chain made anew in record order: 3 records"),
            std::string::npos)
      << run.out;
}

// A record that an index names and the free chain does not hold is in use, whatever one flipped
// bit did to its link field: `vdisam check` names it, and the rebuild keeps it with its link
// field 0 again.
TEST_F(Rebuild, ARecordAnIndexNamesStaysInUseWhenItsLinkFieldIsDamaged) {
  const struct {
    const char* table;
    std::int32_t record;
    std::size_t byte;  // of the record's first four
    const char* value;
    const char* shown;  // the four bytes as the reports give them
  } cases[] = {
      {vdisam_testing::kDoorUsers, 1, 0, "\x20", "00000020"},
      {vdisam_testing::kDoorFiles, 2, 1, "\x01", "00000100"},
      {vdisam_testing::kDoorFiles, 8, 3, "\x80", "80000000"},
  };
  for (const auto& c : cases) {
    const std::string what = std::string(c.table) + " record " + std::to_string(c.record);
    const std::string base = Base(c.table);
    for (const char* extension : {".DAT", ".IX"}) {
      fs::copy_file(Pristine(c.table) + extension, base + extension,
                    fs::copy_options::overwrite_existing);
    }
    const TableFiles original = ReadTableFiles(base);
    Patch(base + ".DAT",
          static_cast<std::uint64_t>(original.recordLength) * static_cast<std::uint64_t>(c.record) +
              c.byte,
          c.value);
    EXPECT_NE(Check(c.table).find("record " + std::to_string(c.record) +
                                  " is in use but its first four bytes are " + c.shown + ", not 0"),
              std::string::npos)
        << what << "\n"
        << Check(c.table);
    const ProgramRun run = Vdisam({"rebuild", c.table});
    ASSERT_EQ(run.exitCode, 0) << what << "\n" << run.out << run.err;
    EXPECT_NE(run.out.find("problem: record " + std::to_string(c.record) +
                           ": its first four bytes (" + c.shown +
                           ") mark it neither in use nor deleted, but index 1 names it: "
                           "kept in use, its first four bytes set to 0"),
              std::string::npos)
        << what << "\n"
        << run.out;
    EXPECT_EQ(Check(c.table), "") << what;
    ExpectSameContent(ReadTableFiles(base), original, what);
  }
}

// One damaged byte in a header leaves a suite table known: by its index headers when they name
// it exactly (and --salvage then refuses to cut records to the data header's length), by its
// record length when one index header's duplicates flag changed.
TEST_F(Rebuild, OneDamagedHeaderByteLeavesTheTableKnown) {
  const struct {
    const char* table;
    const char* extension;
    std::uint64_t offset;
    const char* bytes;
    const char* note;
    bool salvageRefused;
  } cases[] = {
      {vdisam_testing::kDoorFiles, ".DAT", 11, "\xFF\xFF",
       "note: the data header gives record length 255 and 4 keys: taken for its index headers",
       true},
      {vdisam_testing::kBoardFiles, ".DAT", 12, "\x01",
       "note: the data header gives record length 257 and 6 keys", true},
      {vdisam_testing::kDoorUsers, ".DAT", 13, "\x01",
       "note: the data header gives record length 307", true},
      {vdisam_testing::kDoorFiles, ".IX", 20, "\x01",
       "note: index 1's header says duplicates allowed: taken for its record length and key "
       "lengths",
       false},
      {vdisam_testing::kDoorUsers, ".IX", 20, "\x01",
       "note: index 1's header says duplicates allowed", false},
  };
  for (const auto& c : cases) {
    const std::string what = std::string(c.table) + c.extension + " at " + std::to_string(c.offset);
    const std::string base = Base(c.table);
    for (const char* extension : {".DAT", ".IX"}) {
      fs::copy_file(Pristine(c.table) + extension, base + extension,
                    fs::copy_options::overwrite_existing);
    }
    const TableFiles original = ReadTableFiles(base);
    Patch(base + c.extension, c.offset, c.bytes);
    if (c.salvageRefused) {
      const ProgramRun salvage = Vdisam({"rebuild", "--salvage", c.table});
      EXPECT_EQ(salvage.exitCode, 2) << what << "\n" << salvage.out;
      EXPECT_NE(salvage.err.find("its index headers are those of"), std::string::npos)
          << what << "\n"
          << salvage.err;
    }
    const ProgramRun run = Vdisam({"rebuild", c.table});
    ASSERT_EQ(run.exitCode, 0) << what << "\n" << run.out << run.err;
    EXPECT_NE(run.out.find(c.note), std::string::npos) << what << "\n" << run.out;
    EXPECT_EQ(Check(c.table), "") << what;
    ExpectSameContent(ReadTableFiles(base), original, what);
    EXPECT_EQ(ReadWholeFile(base + ".DAT"), ReadWholeFile(Pristine(c.table) + ".DAT")) << what;
    EXPECT_EQ(ReadWholeFile(base + ".IX"), ReadWholeFile(Pristine(c.table) + ".IX")) << what;
  }
}

// The board's long records: the continuation records of a head stay in use and the head gets
// its keys; a chain that loops is reported, and what it no longer reaches becomes free.
TEST_F(Rebuild, BoardRecordsKeepTheirContinuationRecords) {
  const std::string table = vdisam_testing::kBoardFiles;
  const std::string base = Base(table);
  common::wildcat::FileRecord record;
  record.SetFileName("LONG.ZIP");
  record.SetUploader("SYSOP");
  record.SetAreaNumber(2);
  record.SetKeyword(1, "LONG");
  record.SetExtendedLength(600);  // three continuation records of up to 290 bytes
  {
    ::setenv("VD_DRIVE_C", dir_.path().c_str(), 1);
    isam::Engine engine;
    static_cast<void>(engine.InitIsam(0, isam::KeepFreeForPageCount(engine, 16), 0));
    isam::TableHandle handle;
    ASSERT_OK(engine.OpenTable(handle, table, {}));
    ASSERT_TRUE(engine.AllocVarBuffer(512));
    std::int32_t head = 0;
    ASSERT_OK(engine.AddVarRecord(handle, head, record.bytes().data(),
                                  static_cast<std::uint16_t>(record.StoredLength())));
    for (const auto& key : common::wildcat::RecordKeys(record)) {
      ASSERT_OK(engine.AddKey(handle, static_cast<std::uint16_t>(key.index), head, key.key));
    }
    ASSERT_OK(engine.CloseTable(handle));
    ASSERT_OK(engine.ExitIsam());
  }
  const TableFiles complete = ReadTableFiles(base);
  ASSERT_EQ(complete.problem, "");
  ASSERT_EQ(complete.records.size(), 7u);  // three heads, then three continuations and the head
  Patch(base + ".DAT", 20, "\x01");
  WriteFile(base + ".IX", std::string(fs::file_size(base + ".IX"), '\0'));
  ProgramRun run = Vdisam({"rebuild", table});
  ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
  EXPECT_EQ(Check(table), "");
  ExpectSameContent(ReadTableFiles(base), complete, "long record");
  EXPECT_NE(run.out.find("rebuilt: 7 records kept (0 free)"), std::string::npos) << run.out;

  // One flipped bit in the head's link field: the index still names it, so it stays in use,
  // its link field 0 again, and its continuation records keep their first bytes.
  Patch(base + ".DAT", 7 * 297 + 2, "\x04");
  run = Vdisam({"rebuild", table});
  ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
  EXPECT_NE(
      run.out.find("problem: record 7: its first four bytes (00040000) mark it neither in use "
                   "nor deleted, but index 1 names it: kept in use, its first four bytes "
                   "set to 0"),
      std::string::npos)
      << run.out;
  ExpectSameContent(ReadTableFiles(base), complete, "long record, head's link damaged");

  // The head (record 7) chains 6, 5, 4; make record 5 link back to 6.
  Patch(base + ".DAT", 5 * 297 + 293, Long(6));
  run = Vdisam({"rebuild", table});
  ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
  EXPECT_EQ(Check(table), "");
  EXPECT_NE(run.out.find("problem: record 7: its chain of continuation records comes back to "
                         "record 6"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("problem: record 4: a continuation record that no head record's chain "
                         "reaches; made free"),
            std::string::npos)
      << run.out;
  const TableFiles rebuilt = ReadTableFiles(base);
  EXPECT_EQ(rebuilt.free, (std::vector<bool>{false, false, false, true, false, false, false}));
  EXPECT_EQ(rebuilt.indexes, complete.indexes);
}

// The table's number: "vdisam rebuild" knows the suite's tables only; another is salvaged from
// what its old index still holds, and the entries lost with a damaged page are counted.
TEST_F(Rebuild, AnotherTableIsSalvagedFromItsOldIndex) {
  std::string script = "init 0 16\ncreate C:\\OTHER 40 4:0 2:1\nopen C:\\OTHER\n";
  constexpr int kRecords = 150;
  for (int r = 1; r <= kRecords; ++r) {
    char line[128];
    std::snprintf(line, sizeof line, "addrec 00000000%08X\naddkey 1 %d %08X\naddkey 2 %d %04X\n", r,
                  r, r, r, r % 7);
    script += line;
  }
  script += "close\nexit\n";
  dir_.Write("OTHER.VDS", script);
  ASSERT_EQ(Vdisam({"script", dir_.File("OTHER.VDS")}).exitCode, 0);
  const std::string base = dir_.File("OTHER");
  const TableFiles original = ReadTableFiles(base);
  ASSERT_EQ(original.problem, "");
  // Page 1 of index 1 is a leaf of the first keys; it is zeroed, with the entries on it.
  const std::size_t rowSize = (564 + 62 * 4) + (564 + 62 * 2);
  const std::string index = ReadWholeFile(base + ".IX");
  const int lostOnPage = static_cast<unsigned char>(index[rowSize]) | (index[rowSize + 1] << 8);
  ASSERT_GT(lostOnPage, 0);
  Patch(base + ".IX", rowSize, std::string(812, '\0'));
  ASSERT_NE(Check("C:\\OTHER"), "");

  ProgramRun run = Vdisam({"rebuild", "C:\\OTHER"});
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_NE(
      run.err.find("rebuild it from its old index with `vdisam rebuild --salvage 'C:\\OTHER'`"),
      std::string::npos)
      << run.err;
  run = Vdisam({"rebuild", "--salvage", "C:\\OTHER"});
  ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
  EXPECT_EQ(Check("C:\\OTHER"), "");
  const TableFiles rebuilt = ReadTableFiles(base);
  EXPECT_EQ(rebuilt.indexes[1], original.indexes[1]);
  ASSERT_EQ(rebuilt.indexes[0].size(), kRecords - static_cast<std::size_t>(lostOnPage));
  EXPECT_TRUE(std::includes(original.indexes[0].begin(), original.indexes[0].end(),
                            rebuilt.indexes[0].begin(), rebuilt.indexes[0].end(),
                            [](const auto& a, const auto& b) { return a.key < b.key; }));
  EXPECT_NE(run.out.find("keys written per index (indexes 1 to 2): " +
                         std::to_string(kRecords - lostOnPage) + " (" + std::to_string(lostOnPage) +
                         " lost), 150 (0 lost)"),
            std::string::npos)
      << run.out;
}

TEST_F(Rebuild, UsageAndTablesThatCannotBeRebuilt) {
  const struct {
    std::vector<std::string> arguments;
    int exitCode;
    const char* message;
  } cases[] = {
      {{"rebuild"}, 1, "usage: vdisam rebuild [--salvage] NAME"},
      {{"rebuild", "--salvage", "--salvage", "C:\\X"}, 1, "usage:"},
      {{"rebuild", "C:\\X", "C:\\Y"}, 1, "usage:"},
      {{"rebuild", "C:\\NOTHERE"}, 2, "no such table"},
  };
  for (const auto& c : cases) {
    const ProgramRun run = Vdisam(c.arguments);
    EXPECT_EQ(run.exitCode, c.exitCode) << c.arguments.back();
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  }
  // A data file whose header gives no record length, and no index to tell the table by.
  dir_.Write("BROKEN.DAT", std::string(200, '\0'));
  const ProgramRun run = Vdisam({"rebuild", "C:\\BROKEN"});
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_NE(
      run.err.find("vdisam: cannot rebuild C:\\BROKEN: the data header gives a record length of 0"),
      std::string::npos)
      << run.err;
}

// A shared table (it has a DIA file) is rebuilt under its write lock as any station takes it.
class SharedRebuild : public Rebuild {
 protected:
  static constexpr char kTable[] = "C:\\SHARED";

  // A station of the board's network with the table open.
  struct Station {
    explicit Station(std::uint16_t number) {
      engine.SetStationNumber(number);
      static_cast<void>(engine.InitIsam(2, isam::KeepFreeForPageCount(engine, 32), 0));
      engine.SetStationNumber(number);
    }
    isam::Status Open() {
      isam::OpenOptions options;
      options.shared = true;
      return engine.OpenTable(handle, kTable, options);
    }
    ~Station() {
      if (!handle.IsNil()) static_cast<void>(engine.CloseTable(handle));
      static_cast<void>(engine.ExitIsam());
    }
    isam::Engine engine;
    isam::TableHandle handle;
  };

  void SetUp() override {
    Rebuild::SetUp();
    ::setenv("VD_DRIVE_C", dir_.path().c_str(), 1);
  }

  // The door's file database with records added in descending name order, so that its tree
  // differs from the one a rebuild makes.
  void MakeTable(int records) {
    const common::TableDefinition definition = common::VdFileTableDefinition();
    Station station(1);
    ASSERT_OK(station.engine.CreateTable(kTable, definition.recordLength, definition.keyCount,
                                         definition.keys));
    ASSERT_OK(station.Open());
    ASSERT_OK(station.engine.LockTable(station.handle));
    for (int i = records; i >= 1; --i) Add(station, "F" + std::to_string(1000 + i) + ".ZIP");
    ASSERT_OK(station.engine.UnlockTable(station.handle));
  }
  static void Add(Station& station, const std::string& name) {
    common::VdFileRecord record;
    record.fileName = name;
    record.keywords[0] = "WORD" + name.substr(1, 4);
    const common::VdFileRecordBytes bytes = common::EncodeVdFileRecord(record);
    std::int32_t number = 0;
    ASSERT_OK(station.engine.AddRecord(station.handle, number, bytes.data()));
    for (const auto& key : common::VdFileRecordKeys(record)) {
      ASSERT_OK(station.engine.AddKey(station.handle, static_cast<std::uint16_t>(key.index), number,
                                      key.key));
    }
  }
};

TEST_F(SharedRebuild, RefusedWhileAnotherNodeHoldsTheLock) {
  MakeTable(20);
  const std::string before = ReadWholeFile(dir_.File("SHARED.IX"));
  Station holder(2);
  ASSERT_OK(holder.Open());
  ASSERT_OK(holder.engine.LockTable(holder.handle));
  const ProgramRun run = Vdisam({"rebuild", kTable});
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_NE(run.err.find("vdisam: cannot rebuild C:\\SHARED: another node holds the table's lock"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(ReadWholeFile(dir_.File("SHARED.IX")), before);
  EXPECT_FALSE(fs::exists(dir_.File("SHARED.BAD")));
  ASSERT_OK(holder.engine.UnlockTable(holder.handle));
  EXPECT_EQ(Vdisam({"rebuild", kTable}).exitCode, 0);
}

// A station that had the table open all along drops what it cached of the old tree when it next
// uses the table, and goes on with the rebuilt one.
TEST_F(SharedRebuild, StationsWithTheTableOpenSeeTheChangeThroughTheirChangeBits) {
  MakeTable(150);
  Station station(3);
  ASSERT_OK(station.Open());
  std::int32_t record = 0;
  ASSERT_OK(station.engine.FindKey(station.handle, 1, record, common::VdFileNameKey("F1001.ZIP")));
  EXPECT_EQ(record, 150);
  const std::string before = ReadWholeFile(dir_.File("SHARED.IX"));
  const ProgramRun run = Vdisam({"rebuild", kTable});
  ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
  ASSERT_NE(ReadWholeFile(dir_.File("SHARED.IX")), before) << "the rebuilt tree should differ";

  const isam::EngineStatistics cached = station.engine.Statistics();
  ASSERT_OK(station.engine.LockTable(station.handle));
  for (int i = 151; i <= 200; ++i) Add(station, "F" + std::to_string(1000 + i) + ".ZIP");
  ASSERT_OK(station.engine.UnlockTable(station.handle));
  EXPECT_GT(station.engine.Statistics().pageDrops, cached.pageDrops);
  ASSERT_OK(station.engine.FindKey(station.handle, 1, record, common::VdFileNameKey("F1001.ZIP")));
  EXPECT_EQ(record, 150);
  ASSERT_OK(station.engine.CloseTable(station.handle));
  EXPECT_EQ(Check(kTable), "");
  EXPECT_EQ(ReadTableFiles(dir_.File("SHARED")).indexes[0].size(), 200u);
}

// A station that holds the table open while a rebuild is killed after any of its writes: while
// the next rebuild would copy the new files over the table (the journal and the scratch files
// are there) or the files are a mix of old and new, the station's next use of the table fails
// (10180) and changes nothing; whatever it could add is still there after the next rebuild.
TEST_F(SharedRebuild, AStationWithTheTableOpenLeavesItAloneUntilAKilledRebuildIsFinished) {
  MakeTable(150);
  const std::string clean[] = {ReadWholeFile(dir_.File("SHARED.DAT")),
                               ReadWholeFile(dir_.File("SHARED.IX")),
                               ReadWholeFile(dir_.File("SHARED.DIA"))};
  auto restore = [&] {
    for (const char* name : {"SHARED.BAD", "SHARED.BIX", "SHARED.RBJ", "SHARED$.DAT", "SHARED$.IX"})
      fs::remove(dir_.File(name));
    WriteFile(dir_.File("SHARED.DAT"), clean[0]);
    WriteFile(dir_.File("SHARED.IX"), clean[1]);
    WriteFile(dir_.File("SHARED.DIA"), clean[2]);
  };
  ASSERT_EQ(Vdisam({"rebuild", kTable}).exitCode, 0);
  const std::string rebuiltIndex = ReadWholeFile(dir_.File("SHARED.IX"));
  ASSERT_TRUE(rebuiltIndex != clean[1]) << "the rebuilt tree should differ";
  int refusedKills = 0;
  int addedKills = 0;
  for (int writes = 1;; ++writes) {
    ASSERT_LT(writes, 1000) << "the rebuild never ran to its end";
    restore();
    const std::string what = "killed after write " + std::to_string(writes);
    Station station(3);
    ASSERT_OK(station.Open());
    std::int32_t record = 0;
    ASSERT_OK(
        station.engine.FindKey(station.handle, 1, record, common::VdFileNameKey("F1001.ZIP")));
    const ProgramRun killed =
        Vdisam({"rebuild", kTable}, {{"VD_FAULT", "kill-after-writes:" + std::to_string(writes)}});
    if (killed.signal == 0) break;
    const bool wouldCopy =
        fs::exists(dir_.File("SHARED.RBJ")) &&
        (fs::exists(dir_.File("SHARED$.DAT")) || fs::exists(dir_.File("SHARED$.IX")));
    const std::string data = ReadWholeFile(dir_.File("SHARED.DAT"));
    const std::string index = ReadWholeFile(dir_.File("SHARED.IX"));
    const isam::Status locked = station.engine.LockTable(station.handle);
    bool added = false;
    if (wouldCopy || (index != clean[1] && index != rebuiltIndex)) {
      ++refusedKills;
      EXPECT_EQ(locked.code(), isam::Code::kReplayFailed) << what;
      EXPECT_TRUE(ReadWholeFile(dir_.File("SHARED.DAT")) == data) << what;
      EXPECT_TRUE(ReadWholeFile(dir_.File("SHARED.IX")) == index) << what;
    } else if (locked.ok()) {
      Add(station, "NEW.ZIP");
      EXPECT_OK(station.engine.UnlockTable(station.handle)) << what;
      added = true;
      ++addedKills;
    }
    ASSERT_OK(station.engine.CloseTable(station.handle)) << what;
    const ProgramRun again = Vdisam({"rebuild", kTable});
    ASSERT_EQ(again.exitCode, 0) << what << "\n" << again.out << again.err;
    EXPECT_EQ(Check(kTable), "") << what;
    EXPECT_EQ(ReadTableFiles(dir_.File("SHARED")).indexes[0].size(), added ? 151u : 150u) << what;
  }
  EXPECT_GT(refusedKills, 3);
  EXPECT_GT(addedKills, 3);
}

// The rebuild killed after each of its writes, or stopped by a signal there: what it leaves is
// the old table, or the new one, or, while the journal says it is putting the new files in
// place, a table that no program opens (the dirty flag); the next rebuild ends with the very
// files an uninterrupted one makes, and the backups hold the old files.
class InterruptedRebuild : public SharedRebuild {
 protected:
  struct Files {
    std::string data, index;
    bool operator==(const Files&) const = default;
  };
  Files Read(const std::string& base) const {
    return {ReadWholeFile(base + ".DAT"), ReadWholeFile(base + ".IX")};
  }
  void SetUp() override {
    SharedRebuild::SetUp();
    MakeTable(80);
    Patch(dir_.File("SHARED.DAT"), 20, "\x01");
    Patch(dir_.File("SHARED.IX"), 1000, std::string(2000, '\0'));
    damaged_ = Read(dir_.File("SHARED"));
    fs::copy_file(dir_.File("SHARED.DIA"), dir_.File("SHARED.DIA.ORIG"));
    ASSERT_EQ(Vdisam({"rebuild", kTable}).exitCode, 0);
    rebuilt_ = Read(dir_.File("SHARED"));
    ASSERT_EQ(Check(kTable), "");
  }
  // The damaged table in place again, without anything a rebuild left.
  void Restore() {
    for (const char* name :
         {"SHARED.BAD", "SHARED.BIX", "SHARED.RBJ", "SHARED$.DAT", "SHARED$.IX"}) {
      fs::remove(dir_.File(name));
    }
    WriteFile(dir_.File("SHARED.DAT"), damaged_.data);
    WriteFile(dir_.File("SHARED.IX"), damaged_.index);
    fs::copy_file(dir_.File("SHARED.DIA.ORIG"), dir_.File("SHARED.DIA"),
                  fs::copy_options::overwrite_existing);
  }
  void ExpectLeftoversGone(const std::string& what) {
    for (const char* name : {"SHARED.RBJ", "SHARED$.DAT", "SHARED$.IX"}) {
      EXPECT_FALSE(fs::exists(dir_.File(name))) << what << ": " << name;
    }
  }

  Files damaged_, rebuilt_;
};

TEST_F(InterruptedRebuild, KilledAfterAnyWriteLeavesOldOrNewAndTheNextRebuildFinishes) {
  int kills = 0;
  int placing = 0;  // kills that left the journal: the next rebuild finishes that one
  for (int writes = 1;; ++writes) {
    ASSERT_LT(writes, 1000) << "the rebuild never ran to its end";
    Restore();
    const std::string what = "killed after write " + std::to_string(writes);
    const ProgramRun killed =
        Vdisam({"rebuild", kTable}, {{"VD_FAULT", "kill-after-writes:" + std::to_string(writes)}});
    if (killed.signal == 0) {
      ASSERT_EQ(killed.exitCode, 0) << killed.err;
      EXPECT_EQ(Read(dir_.File("SHARED")), rebuilt_);
      break;
    }
    ++kills;
    const Files left = Read(dir_.File("SHARED"));
    // Killed after its very last write, the rebuild was complete, and the next is one more.
    const bool complete = left == rebuilt_ && !fs::exists(dir_.File("SHARED.RBJ")) &&
                          !fs::exists(dir_.File("SHARED$.DAT")) &&
                          !fs::exists(dir_.File("SHARED$.IX"));
    if (fs::exists(dir_.File("SHARED.RBJ"))) ++placing;
    if (left != damaged_ && left != rebuilt_) {
      // Only while the new files are put in place, under the journal, and refused meanwhile.
      EXPECT_TRUE(fs::exists(dir_.File("SHARED.RBJ"))) << what;
      EXPECT_EQ(left.data[20], '\x01') << what;
    }
    const ProgramRun again = Vdisam({"rebuild", kTable});
    ASSERT_EQ(again.exitCode, 0) << what << "\n" << again.out << again.err;
    EXPECT_EQ(Read(dir_.File("SHARED")), rebuilt_) << what;
    const Files& backedUp = complete ? rebuilt_ : damaged_;
    EXPECT_EQ(ReadWholeFile(dir_.File("SHARED.BAD")), backedUp.data) << what;
    EXPECT_EQ(ReadWholeFile(dir_.File("SHARED.BIX")), backedUp.index) << what;
    ExpectLeftoversGone(what);
    if (again.out.find("finished a rebuild that was interrupted") != std::string::npos) {
      // The interrupted rebuild's own report comes with it.
      EXPECT_NE(again.out.find("repaired: dirty flag cleared"), std::string::npos) << again.out;
    }
  }
  EXPECT_GT(kills, 20);
  EXPECT_GT(placing, 3);
}

// A power cut after any write, losing every change not yet forced to the disk (or a random
// part of them): the next rebuild finishes the interrupted one or rebuilds afresh, and the table
// is the rebuilt one.
TEST_F(InterruptedRebuild, APowerCutAfterAnyWriteIsFinishedByTheNextRebuild) {
  for (const std::string& fault :
       {std::string("power-cut-after-writes:"), std::string("power-cut-some-after-writes:")}) {
    const std::string seed = fault.find("-some-") != std::string::npos ? ":3" : "";
    int cuts = 0;
    for (int writes = 1;; writes += testing_support::SweepStride()) {
      ASSERT_LT(writes, 1000) << "the rebuild never ran to its end";
      Restore();
      const std::string what = fault + std::to_string(writes);
      const ProgramRun cut =
          Vdisam({"rebuild", kTable}, {{"VD_FAULT", fault + std::to_string(writes) + seed}});
      if (cut.signal == 0) {
        ASSERT_EQ(cut.exitCode, 0) << cut.err;
        break;
      }
      ++cuts;
      const ProgramRun again = Vdisam({"rebuild", kTable}, {{"VD_FAULT", "no-forced-writes:1"}});
      ASSERT_EQ(again.exitCode, 0) << what << "\n" << again.out << again.err;
      EXPECT_EQ(Read(dir_.File("SHARED")), rebuilt_) << what;
      EXPECT_EQ(Check(kTable), "") << what;
      ExpectLeftoversGone(what);
    }
    EXPECT_GT(cuts * testing_support::SweepStride(), 20) << fault;
  }
}

TEST_F(InterruptedRebuild, StoppedAfterAnyWriteChangesNothingOrCompletesFirst) {
  bool sawUnchanged = false;
  bool sawCompleted = false;
  for (int writes = 1;; ++writes) {
    ASSERT_LT(writes, 1000) << "the rebuild never ran to its end";
    Restore();
    const std::string what = "SIGTERM after write " + std::to_string(writes);
    const ProgramRun run =
        Vdisam({"rebuild", kTable},
               {{"VD_FAULT", "signal-after-writes:" + std::to_string(writes) + ":TERM"}});
    if (run.exitCode == 0) break;  // the signal came after the last write
    ASSERT_EQ(run.exitCode, 128 + SIGTERM) << what << run.err;
    if (run.err.find("vdisam: stopped by SIGTERM; C:\\SHARED was not changed") !=
        std::string::npos) {
      sawUnchanged = true;
      EXPECT_EQ(Read(dir_.File("SHARED")), damaged_) << what;
    } else {
      EXPECT_NE(
          run.err.find("vdisam: stopped by SIGTERM; the rebuild of C:\\SHARED was completed first"),
          std::string::npos)
          << what << run.err;
      sawCompleted = true;
      EXPECT_EQ(Read(dir_.File("SHARED")), rebuilt_) << what;
    }
    ExpectLeftoversGone(what);
  }
  EXPECT_TRUE(sawUnchanged);
  EXPECT_TRUE(sawCompleted);
}

}  // namespace
