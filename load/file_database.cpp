#include "load/file_database.h"

#include "common/reporting.h"
#include "common/table_open.h"

namespace load {
namespace {

std::string Code(const isam::Status& failure) {
  return std::to_string(isam::CodeNumber(failure.code()));
}

common::TableFailureReport FileDatabaseFailures() {
  return common::FatalTableFailures(
      "Unable to create File database ", "Unable to open file database",
      [](std::int32_t recordLength) {
        return "File database records are " + std::to_string(recordLength) + " bytes, not " +
               std::to_string(common::kVdFileRecordSize);
      });
}

}  // namespace

isam::TableHandle OpenFileDatabase(isam::Engine* engine, std::string_view tableName, bool net) {
  common::LockRetry retry;
  return common::OpenOrCreateTable(*engine, tableName, common::VdFileTableDefinition(),
                                   common::TableOpenSettings{.saveMode = false, .shared = net},
                                   retry, FileDatabaseFailures());
}

isam::TableHandle OpenFileDatabaseToRead(isam::Engine* engine, std::string_view tableName,
                                         bool net) {
  common::LockRetry retry;
  return common::OpenTableToRead(*engine, tableName, common::VdFileTableDefinition(),
                                 common::TableOpenSettings{.saveMode = false, .shared = net}, retry,
                                 FileDatabaseFailures());
}

VdFileDatabase::VdFileDatabase(isam::Engine* engine, isam::TableHandle table)
    : engine_(engine), table_(table) {}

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
  const isam::KeyString nameKey = common::VdFileNameKey(record.fileName);
  std::int32_t recordNumber = 0;
  const isam::Status stored =
      engine_->FindKey(table_, common::kVdFileNameKey, recordNumber, nameKey);
  if (stored.ok()) {
    Unlock();
    return false;
  }

  common::VdFileRecordBytes bytes = common::EncodeVdFileRecord(record);
  const isam::Status added = engine_->AddRecord(table_, recordNumber, bytes.data());
  if (!added.ok()) common::FatalError("Couldnt Add File Rec to the Database " + Code(added));

  const isam::KeyString keys[] = {
      nameKey,
      common::VdFileAreaDateKey(record.areaNumber, record.fileDate),
      common::VdFileDateKey(record.fileDate),
  };
  for (std::uint16_t k = common::kVdFileNameKey; k <= common::kVdFileDateKey; ++k) {
    const isam::Status keyAdded = engine_->AddKey(table_, k, recordNumber, keys[k - 1]);
    if (!keyAdded.ok()) {
      common::FatalError("Couldnt Add File Key to the Database " + std::to_string(k) + " " +
                         Code(keyAdded));
    }
  }

  for (std::size_t slot = 0; slot < common::kVdFileKeywordSlots; ++slot) {
    const std::string& keyword = record.keywords[slot];
    if (keyword.empty()) continue;
    const isam::Status keyAdded = engine_->AddKey(table_, common::kVdFileKeywordKey, recordNumber,
                                                  common::VdFileKeywordKey(keyword));
    // A keyword left twice by the duplicate removal is already indexed for this record.
    if (!keyAdded.ok() && keyAdded.code() != isam::Code::kDuplicateEntry) {
      common::FatalError("Couldnt Add KeyWord Key to the Database " + std::to_string(slot + 1) +
                         " " + Code(keyAdded));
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
  if (!unlocked.ok()) common::FatalError("Could Not Unlock the Database " + Code(unlocked));
}

}  // namespace load
