#include "load/file_database.h"

#include "common/reporting.h"
#include "host/file.h"
#include "isam/table_names.h"
#include "screen/display.h"

namespace load {
namespace {

std::string Code(const isam::Status& failure) {
  return std::to_string(isam::CodeNumber(failure.code()));
}

}  // namespace

isam::TableHandle OpenFileDatabase(isam::Engine* engine, std::string_view tableName, bool net) {
  // The engine decides which data file a name means; testing that same file keeps a table whose
  // name carries an extension or blanks from being created afresh over the stored one.
  if (!host::FileExists(isam::FileNamesOf(tableName).data)) {
    isam::KeyDefinitions keys{};
    for (int k = 0; k < common::kVdFileKeyCount; ++k) {
      keys[k].keyLength = static_cast<std::uint8_t>(common::kVdFileKeyLengths[k]);
      keys[k].allowDuplicates = common::kVdFileKeyAllowsDuplicates[k] ? 1 : 0;
    }
    const isam::Status created =
        engine->CreateTable(tableName, static_cast<std::int32_t>(common::kVdFileRecordSize),
                            common::kVdFileKeyCount, keys);
    if (!created.ok()) common::FatalError("Unable to create File database " + Code(created));
  }
  isam::TableHandle table = nullptr;
  // Another node's write lock holds the table's gate byte, which refuses opens (10355, class 2)
  // for as long as it lasts: wait as for any other lock rather than end the run.
  isam::Status opened;
  for (int refusals = 0;; ++refusals) {
    opened = engine->OpenTable(table, tableName, {.shared = net});
    if (opened.ok() || opened.errorClass() != isam::ErrorClass::kRetryLater ||
        refusals >= VdFileDatabase::kMostLockFailures) {
      break;
    }
    screen::Delay(VdFileDatabase::kRetryWaitMilliseconds);
  }
  if (!opened.ok()) common::FatalError("Unable to open file database" + Code(opened));
  // Records are read into and written from buffers of the VD record's size: a table whose header
  // gives another length is not this table, and using it would move bytes past those buffers.
  const std::int32_t recordLength = engine->RecordLength(table);
  if (recordLength != static_cast<std::int32_t>(common::kVdFileRecordSize)) {
    common::FatalError("File database records are " + std::to_string(recordLength) +
                       " bytes, not " + std::to_string(common::kVdFileRecordSize));
  }
  return table;
}

VdFileDatabase::VdFileDatabase(isam::Engine* engine, isam::TableHandle table)
    : engine_(engine), table_(table) {}

bool VdFileDatabase::Contains(std::string_view fileName) {
  isam::KeyString key = common::VdFileNameKey(fileName);
  std::int32_t recordNumber = 0;
  isam::Status found;
  do {
    found = engine_->FindKey(table_, common::kVdFileNameKey, recordNumber, key);
  } while (RetryAfterLock(found));
  return found.ok();
}

void VdFileDatabase::Add(const common::VdFileRecord& record) {
  // A refusal other than another node's lock is left to the steps below: a write on a shared
  // table that is not locked fails there (10398) and ends the run with its message.
  isam::Status locked;
  do {
    locked = engine_->LockTable(table_);
  } while (RetryAfterLock(locked));

  // Another node may have stored the name since the test made before the lock was taken.
  std::int32_t recordNumber = 0;
  const isam::Status stored = engine_->FindKey(table_, common::kVdFileNameKey, recordNumber,
                                               common::VdFileNameKey(record.fileName));
  if (stored.ok()) {
    Unlock();
    return;
  }

  common::VdFileRecordBytes bytes = common::EncodeVdFileRecord(record);
  const isam::Status added = engine_->AddRecord(table_, recordNumber, bytes.data());
  if (!added.ok()) common::FatalError("Couldnt Add File Rec to the Database " + Code(added));

  const isam::KeyString keys[] = {
      common::VdFileNameKey(record.fileName),
      common::VdFileAreaDateKey(record.areaNumber, record.fileDate),
      common::VdFileDateKey(record.fileDate),
  };
  for (std::uint16_t k = 1; k <= 3; ++k) {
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
}

// Releasing the lock writes the changed pages back; a failure there would lose the entry while
// the run went on as if it were stored.
void VdFileDatabase::Unlock() {
  const isam::Status unlocked = engine_->UnlockTable(table_);
  if (!unlocked.ok()) common::FatalError("Could Not Unlock the Database " + Code(unlocked));
}

}  // namespace load
