#include "load/file_database.h"

#include "common/repair_hint.h"
#include "common/reporting.h"
#include "common/table_open.h"

namespace load {
namespace {

std::string Code(const isam::Status& failure) {
  return std::to_string(isam::CodeNumber(failure.code()));
}

common::TableForRepair ForRepair(std::string_view tableName) {
  return {"vdload", "the file database", std::string(tableName)};
}

common::TableFailureReport FileDatabaseFailures(std::string_view tableName) {
  return common::FatalTableFailures(
      "Unable to create File database ", "Unable to open file database",
      [](std::int32_t recordLength) {
        return "File database records are " + std::to_string(recordLength) + " bytes, not " +
               std::to_string(common::kVdFileRecordSize);
      },
      ForRepair(tableName));
}

isam::TableHandle Remembered(isam::TableHandle table, std::string_view tableName) {
  if (!table.IsNil()) common::RememberTableForRepair(table, ForRepair(tableName));
  return table;
}

}  // namespace

isam::TableHandle OpenFileDatabase(isam::Engine* engine, std::string_view tableName, bool net) {
  common::LockRetry retry;
  return Remembered(
      common::OpenOrCreateTable(*engine, tableName, common::VdFileTableDefinition(),
                                common::TableOpenSettings{.saveMode = false, .shared = net}, retry,
                                FileDatabaseFailures(tableName)),
      tableName);
}

isam::TableHandle OpenFileDatabaseToRead(isam::Engine* engine, std::string_view tableName,
                                         bool net) {
  common::LockRetry retry;
  return Remembered(
      common::OpenTableToRead(*engine, tableName, common::VdFileTableDefinition(),
                              common::TableOpenSettings{.saveMode = false, .shared = net}, retry,
                              FileDatabaseFailures(tableName)),
      tableName);
}

VdFileDatabase::VdFileDatabase(isam::Engine* engine, isam::TableHandle table)
    : engine_(engine), table_(table) {}

std::string VdFileDatabase::RepairHint(isam::Code code) const {
  return common::RepairHintFor(table_, code);
}

// Any failure, "not found" or another, answers that the name is not stored.
bool VdFileDatabase::Contains(std::string_view fileName) { return Find(fileName).ok(); }

isam::Status VdFileDatabase::Find(std::string_view fileName) {
  isam::KeyString key = common::VdFileNameKey(fileName);
  std::int32_t recordNumber = 0;
  return common::Repeat(lockRetry_, [&] {
    return engine_->FindKey(table_, common::kVdFileNameKey, recordNumber, key);
  });
}

bool VdFileDatabase::Add(const common::VdFileRecord& record) {
  // A refusal other than another node's lock is left to the steps below: a write on a shared
  // table that is not locked fails there (10398) and ends the run with its message.
  static_cast<void>(common::Repeat(lockRetry_, [&] { return engine_->LockTable(table_); }));

  // Another node may have stored the name since the test made before the lock was taken.
  std::int32_t recordNumber = 0;
  const isam::Status stored = engine_->FindKey(table_, common::kVdFileNameKey, recordNumber,
                                               common::VdFileNameKey(record.fileName));
  if (stored.ok()) {
    Unlock();
    return false;
  }

  common::VdFileRecordBytes bytes = common::EncodeVdFileRecord(record);
  const isam::Status added = engine_->AddRecord(table_, recordNumber, bytes.data());
  if (!added.ok()) {
    common::FatalError("Couldnt Add File Rec to the Database " + Code(added),
                       RepairHint(added.code()));
  }

  for (const common::VdFileEntryKey& entry : common::VdFileRecordKeys(record)) {
    const isam::Status keyAdded =
        engine_->AddKey(table_, static_cast<std::uint16_t>(entry.index), recordNumber, entry.key);
    if (entry.index != common::kVdFileKeywordKey) {
      if (!keyAdded.ok()) {
        common::FatalError("Couldnt Add File Key to the Database " + std::to_string(entry.index) +
                               " " + Code(keyAdded),
                           RepairHint(keyAdded.code()));
      }
    } else if (!keyAdded.ok() && keyAdded.code() != isam::Code::kDuplicateEntry) {
      // A keyword left twice by the duplicate removal is already indexed for this record.
      common::FatalError("Couldnt Add KeyWord Key to the Database " +
                             std::to_string(entry.keywordSlot) + " " + Code(keyAdded),
                         RepairHint(keyAdded.code()));
    }
  }
  Unlock();
  ++storedCount_;
  return true;
}

// Releasing the lock writes the changed pages back; a failure there would lose the entry while
// the run went on as if it were stored.
void VdFileDatabase::Unlock() {
  const isam::Status unlocked = engine_->UnlockTable(table_);
  if (!unlocked.ok()) {
    common::FatalError("Could Not Unlock the Database " + Code(unlocked),
                       RepairHint(unlocked.code()));
  }
}

}  // namespace load
