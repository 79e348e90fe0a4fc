#include "load/file_database.h"

#include "common/reporting.h"
#include "host/file.h"
#include "isam/table_names.h"
#include "screen/display.h"

namespace load {
namespace {

std::string Code(std::int16_t error) { return std::to_string(error); }

constexpr std::int16_t kKeyAlreadyPresent = 10230;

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
    engine->CreateTable(tableName, static_cast<std::int32_t>(common::kVdFileRecordSize),
                        common::kVdFileKeyCount, keys);
    if (!engine->OpOk()) {
      common::FatalError("Unable to create File database " + Code(engine->OpError()));
    }
  }
  isam::TableHandle table = nullptr;
  // Another node's write lock holds the table's gate byte, which refuses opens (10355, class 2)
  // for as long as it lasts: wait as for any other lock rather than end the run.
  for (int refusals = 0;; ++refusals) {
    engine->OpenTable(table, tableName, /*readOnly=*/false, /*noLocking=*/false,
                      /*saveMode=*/false, net);
    if (engine->OpOk() || engine->ErrorClass() != isam::kClassRetryLater ||
        refusals >= VdFileDatabase::kMostLockFailures) {
      break;
    }
    screen::Delay(VdFileDatabase::kRetryWaitMilliseconds);
  }
  if (!engine->OpOk()) {
    common::FatalError("Unable to open file database" + Code(engine->OpError()));
  }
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
    : engine_(engine), table_(table), lockRetry_(engine) {}

bool VdFileDatabase::Contains(std::string_view fileName) {
  isam::KeyString key = common::VdFileNameKey(fileName);
  std::int32_t recordNumber = 0;
  do {
    engine_->FindKey(table_, common::kVdFileNameKey, recordNumber, key);
  } while (RetryAfterLock());
  return engine_->OpOk();
}

void VdFileDatabase::Add(const common::VdFileRecord& record) {
  do {
    engine_->LockTable(table_);
  } while (RetryAfterLock());

  // Another node may have stored the name since the test made before the lock was taken.
  std::int32_t recordNumber = 0;
  engine_->FindKey(table_, common::kVdFileNameKey, recordNumber,
                   common::VdFileNameKey(record.fileName));
  if (engine_->OpOk()) {
    Unlock();
    return;
  }

  common::VdFileRecordBytes bytes = common::EncodeVdFileRecord(record);
  engine_->AddRecord(table_, recordNumber, bytes.data());
  if (!engine_->OpOk()) {
    common::FatalError("Couldnt Add File Rec to the Database " + Code(engine_->OpError()));
  }

  const isam::KeyString keys[] = {
      common::VdFileNameKey(record.fileName),
      common::VdFileAreaDateKey(record.areaNumber, record.fileDate),
      common::VdFileDateKey(record.fileDate),
  };
  for (std::uint16_t k = 1; k <= 3; ++k) {
    engine_->AddKey(table_, k, recordNumber, keys[k - 1]);
    if (!engine_->OpOk()) {
      common::FatalError("Couldnt Add File Key to the Database " + std::to_string(k) + " " +
                         Code(engine_->OpError()));
    }
  }

  for (std::size_t slot = 0; slot < common::kVdFileKeywordSlots; ++slot) {
    const std::string& keyword = record.keywords[slot];
    if (keyword.empty()) continue;
    engine_->AddKey(table_, common::kVdFileKeywordKey, recordNumber,
                    common::VdFileKeywordKey(keyword));
    // A keyword left twice by the duplicate removal is already indexed for this record.
    if (!engine_->OpOk() && engine_->OpError() != kKeyAlreadyPresent) {
      common::FatalError("Couldnt Add KeyWord Key to the Database " + std::to_string(slot + 1) +
                         " " + Code(engine_->OpError()));
    }
  }
  Unlock();
}

// Releasing the lock writes the changed pages back; a failure there would lose the entry while
// the run went on as if it were stored.
void VdFileDatabase::Unlock() {
  engine_->UnlockTable(table_);
  if (!engine_->OpOk()) {
    common::FatalError("Could Not Unlock the Database " + Code(engine_->OpError()));
  }
}

}  // namespace load
