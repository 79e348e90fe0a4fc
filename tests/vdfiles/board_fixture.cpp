/*
 * Builds a board's two tables through the isam engine and reads them back so that tests can judge
 * what a run left behind. AddBoard and AddCatalogue each hold a TableWriter for the length of the
 * call, store a record per entry and then add the keys which that record gives. LiveEntries turns
 * the stored slots back into logical records, and TableFault derives the keys from them again and
 * compares these with the indexes. The tables are closed when an Add call returns, so a program
 * started by Vdfiles finds them released.
 */
#include "tests/vdfiles/board_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <tuple>

#include "common/keywords.h"
#include "common/vd_file_record.h"
#include "common/wildcat_file_record.h"
#include "common/wildcat_keys.h"
#include "isam/engine.h"
#include "isam/error_codes.h"
#include "isam/table_check.h"
#include "tests/support/engine_status.h"
#include "tests/support/table_files.h"

namespace vdfiles_testing {
namespace {

namespace fs = std::filesystem;
namespace wildcat = common::wildcat;

// One engine for one batch of additions, the table created when missing.
class TableWriter {
 public:
  TableWriter(const std::string& table, const common::TableDefinition& definition) {
    EXPECT_GT(engine_.InitIsam(0, isam::KeepFreeForPageCount(engine_, 16), 0), 0);
    // Creation depends on the data file alone, so a second AddBoard or AddCatalogue on the same
    // fixture appends to the existing table.
    if (!fs::exists(table + ".DAT")) {
      EXPECT_OK(engine_.CreateTable(table, definition.recordLength, definition.keyCount,
                                    definition.keys));
    }
    EXPECT_OK(engine_.OpenTable(handle_, table, {}));
    EXPECT_TRUE(engine_.AllocVarBuffer(512));
  }
  // Runs also when an ASSERT_OK leaves AddBoard or AddCatalogue early. The table is closed while
  // the engine is still up, and ExitIsam comes last.
  ~TableWriter() {
    EXPECT_OK(engine_.CloseTable(handle_));
    engine_.FreeVarBuffer();
    EXPECT_OK(engine_.ExitIsam());
  }
  isam::Engine& engine() { return engine_; }
  isam::TableHandle handle() const { return handle_; }

  void AddKey(int index, std::int32_t record, const isam::KeyString& key) {
    const isam::Status added =
        engine_.AddKey(handle_, static_cast<std::uint16_t>(index), record, key);
    // A keyword that two slots share is stored once, as the programs leave it.
    if (added.code() != isam::Code::kDuplicateEntry) {
      EXPECT_OK(added);
    }
  }

 private:
  isam::Engine engine_;
  isam::TableHandle handle_;
};

}  // namespace

BoardEntry OnBoard(std::string name, std::int32_t size, std::string description,
                   std::uint16_t area) {
  // The parameters put size and description before area, unlike the struct, so fields are set by
  // name. Those not set here keep their defaults, such as date 40000.
  BoardEntry entry;
  entry.name = std::move(name);
  entry.size = size;
  entry.description = std::move(description);
  entry.area = area;
  return entry;
}

CatalogueEntry InCatalogue(std::string name, std::int32_t size, std::string description,
                           std::uint16_t area) {
  CatalogueEntry entry;
  entry.name = std::move(name);
  entry.size = size;
  entry.description = std::move(description);
  entry.area = area;
  return entry;
}

BoardFixture::BoardFixture() {
  const fs::path examples = fs::path(VD_SOURCE_DIR) / "examples" / "load" / "VDLOAD";
  // The directories must exist before the copies below, and copy_file throws if a sample is
  // missing. The tables themselves appear only with the first Add call.
  fs::create_directories(Door());
  fs::create_directories(Root() + "/WC30/VD");
  fs::create_directories(Root() + "/WC30/FILES");
  fs::copy_file(examples / "VD.CFG", Door() + "/VD.CFG");
  fs::copy_file(examples / "MAKEWILD.DAT", Door() + "/MAKEWILD.DAT");
}

void BoardFixture::AddBoard(const std::vector<BoardEntry>& entries) {
  TableWriter writer(BoardTable(), wildcat::FileTableDefinition());
  for (const BoardEntry& entry : entries) {
    wildcat::FileRecord record;
    record.SetFileName(entry.name);
    record.SetFileSize(entry.size);
    record.SetDate1(entry.date);
    record.SetDate2(entry.date);
    record.SetTime1(3600);
    record.SetUploader(entry.uploader);
    record.SetDescription(entry.description);
    record.SetAreaNumber(entry.area);
    for (std::size_t slot = 0; slot < entry.keywords.size(); ++slot) {
      // Keyword slots count from 1: {"ALPHA", "BETA"} fills slots 1 and 2.
      record.SetKeyword(static_cast<int>(slot + 1), entry.keywords[slot]);
    }
    record.SetExtendedLength(static_cast<std::uint16_t>(entry.extendedLength));
    for (std::size_t i = 0; i < entry.extendedLength; ++i) {
      // The pattern runs 1, 8, 15 and so on, wraps at 256 (i = 37 gives 4) and repeats only after
      // 256 bytes, so a lost or shifted piece of the extended part shows up in a byte comparison.
      record.bytes()[wildcat::kLogicalRecordLength + i] = static_cast<std::uint8_t>(i * 7 + 1);
    }
    std::int32_t number = 0;
    // The record goes in first because its keys need the number assigned here. A failure leaves
    // the function, so no key is added for a record that was not stored.
    ASSERT_OK(writer.engine().AddVarRecord(writer.handle(), number, record.bytes().data(),
                                           static_cast<std::uint16_t>(record.StoredLength())));
    for (const wildcat::EntryKey& key : wildcat::RecordKeys(record)) {
      writer.AddKey(key.index, number, key.key);
    }
  }
}

void BoardFixture::AddCatalogue(const std::vector<CatalogueEntry>& entries) {
  TableWriter writer(CatalogueTable(), common::VdFileTableDefinition());
  // Built from the WC30 directory once per call and used for every entry of the batch.
  common::BadKeyList badKeys(Root() + "/WC30");
  for (const CatalogueEntry& entry : entries) {
    common::VdFileRecord record;
    record.fileName = entry.name;
    record.fileSize = entry.size;
    record.fileDate = entry.date;
    record.secondDate = entry.date;
    record.description = entry.description;
    record.areaNumber = entry.area;
    // Has to follow the description, from which the keywords are chosen, and precede the encoding
    // and the keys, which both take the keywords from the record.
    EXPECT_FALSE(common::BuildKeywords(&record, &badKeys).Failed());
    const common::VdFileRecordBytes bytes = common::EncodeVdFileRecord(record);
    std::int32_t number = 0;
    ASSERT_OK(writer.engine().AddRecord(writer.handle(), number, bytes.data()));
    for (const common::VdFileEntryKey& key : common::VdFileRecordKeys(record)) {
      writer.AddKey(key.index, number, key.key);
    }
  }
}

void BoardFixture::PutFile(const std::string& relativePath, std::size_t size) const {
  // The path must be relative: joining an absolute one would discard the root.
  const fs::path path = fs::path(Root()) / relativePath;
  fs::create_directories(path.parent_path());
  // The temporary stream closes at the end of the statement, so the file is complete on return. An
  // existing file is overwritten.
  std::ofstream(path, std::ios::binary) << std::string(size, 'x');
}

testing_support::ProgramRun BoardFixture::Vdfiles(const std::vector<std::string>& arguments) const {
  testing_support::RunOptions options("vdfiles", arguments);
  options.directory = Door();
  options.environment.emplace_back("VD_DRIVE_C", Root());
  return testing_support::RunProgram(options);
}

std::vector<std::pair<std::int32_t, std::string>> LiveEntries(const std::string& table) {
  const testing_support::TableFiles files = testing_support::ReadTableFiles(table);
  // The record length alone tells the two kinds of table apart.
  const bool board =
      files.recordLength == static_cast<std::int32_t>(wildcat::kPhysicalRecordLength);
  std::vector<std::pair<std::int32_t, std::string>> entries;
  for (std::size_t i = 0; i < files.records.size(); ++i) {
    if (files.free[i]) continue;
    const std::string& record = files.records[i];
    if (!board) {
      entries.emplace_back(static_cast<std::int32_t>(i + 1), record);
      continue;
    }
    // Only a slot that starts with four zero bytes begins an entry. Continuation records are
    // picked up through the links below instead of being listed themselves.
    if (record[0] != 0 || record[1] != 0 || record[2] != 0 || record[3] != 0) continue;
    // Low byte first: 0x23 0x01 reads as 291. The unsigned casts keep bytes from 0x80 up from
    // turning negative.
    const auto word = [](const std::string& r, std::size_t at) {
      return static_cast<std::size_t>(static_cast<unsigned char>(r[at]) |
                                      (static_cast<unsigned char>(r[at + 1]) << 8));
    };
    // The link is four bytes at 293 to 296, low byte first, hence the loop from the highest down.
    const auto link = [](const std::string& r) {
      std::int32_t value = 0;
      for (int b = 3; b >= 0; --b)
        value = (value << 8) | static_cast<unsigned char>(r[293 + static_cast<std::size_t>(b)]);
      return value;
    };
    std::string logical = record.substr(0, word(record, 291));
    // Link 0 ends the chain, and the step limit ends one that loops. Links are record numbers from
    // 1, hence next - 1. A section's data starts at byte 1 and its length field at 291, so it
    // holds at most 290 bytes and 700 extended bytes need three sections.
    for (std::int32_t next = link(record), steps = 0; next != 0 && steps < 64; ++steps) {
      const std::string& section = files.records[static_cast<std::size_t>(next - 1)];
      logical += section.substr(1, word(section, 291));
      next = link(section);
    }
    entries.emplace_back(static_cast<std::int32_t>(i + 1), logical);
  }
  return entries;
}

std::string TableFault(const std::string& table) {
  const isam::TableCheck check = isam::CheckTable(table);
  if (!check.Sound()) return "check: " + check.problems[0];
  const testing_support::TableFiles files = testing_support::ReadTableFiles(table);
  if (!files.problem.empty()) return files.problem;
  using Item = std::tuple<int, std::string, std::int32_t>;
  std::vector<Item> expected;
  const bool board =
      files.recordLength == static_cast<std::int32_t>(wildcat::kPhysicalRecordLength);
  for (const auto& [number, logical] : LiveEntries(table)) {
    if (board) {
      wildcat::FileRecord record;
      // Keys come from the logical part alone, so the extended part is cut off. The minimum keeps
      // the copy within a shorter record.
      std::copy_n(logical.begin(), std::min(logical.size(), wildcat::kLogicalRecordLength),
                  record.bytes().begin());
      for (const wildcat::EntryKey& key : wildcat::RecordKeys(record)) {
        expected.emplace_back(key.index, key.key.str(), number);
      }
    } else {
      const common::VdFileRecord record = common::DecodeVdFileRecord(host::BytesOf(logical));
      for (const common::VdFileEntryKey& key : common::VdFileRecordKeys(record)) {
        expected.emplace_back(key.index, key.key.str(), number);
      }
    }
  }
  std::sort(expected.begin(), expected.end());
  // A keyword in two slots gives the same item twice, while AddKey leaves it in the index once.
  expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
  std::vector<Item> actual;
  for (std::size_t i = 0; i < files.indexes.size(); ++i) {
    for (const testing_support::IndexEntry& entry : files.indexes[i]) {
      // Numbered from 1 to match the index numbers in the expected items.
      actual.emplace_back(static_cast<int>(i + 1), entry.key, entry.recordNumber);
    }
  }
  // Both lists must be sorted for the binary searches below.
  std::sort(actual.begin(), actual.end());
  for (const Item& item : expected) {
    if (!std::binary_search(actual.begin(), actual.end(), item)) {
      return "index " + std::to_string(std::get<0>(item)) + " lacks the key of record " +
             std::to_string(std::get<2>(item));
    }
  }
  // The opposite direction finds leftovers, such as a key still pointing to a removed record.
  for (const Item& item : actual) {
    if (!std::binary_search(expected.begin(), expected.end(), item)) {
      return "index " + std::to_string(std::get<0>(item)) + " holds a key record " +
             std::to_string(std::get<2>(item)) + " does not give";
    }
  }
  return {};
}

}  // namespace vdfiles_testing
