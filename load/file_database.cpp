#include "load/file_database.h"

#include "common/reporting.h"
#include "common/table_open.h"

namespace load {
namespace {

std::string Code(std::int16_t error) { return std::to_string(error); }

constexpr std::int16_t kKeyAlreadyPresent = 10230;

}  // namespace

isam::TableHandle OpenFileDatabase(isam::Engine* engine, std::string_view tableName, bool net) {
  common::LockRetry retry(engine);
  const common::TableFailureReport report = common::FatalTableFailures(
      "Unable to create File database ", "Unable to open file database",
      [](std::int32_t recordLength) {
        return "File database records are " + std::to_string(recordLength) + " bytes, not " +
               std::to_string(common::kVdFileRecordSize);
      });
  return common::OpenOrCreateTable(*engine, tableName, common::VdFileTableDefinition(),
                                   common::TableOpenSettings{.saveMode = false, .shared = net},
                                   retry, report);
}

VdFileDatabase::VdFileDatabase(isam::Engine* engine, isam::TableHandle table)
    : engine_(engine), table_(table), lockRetry_(engine) {}

bool VdFileDatabase::Contains(std::string_view fileName) {
  isam::KeyString key = common::VdFileNameKey(fileName);
  std::int32_t recordNumber = 0;
  common::Repeat(lockRetry_,
                 [&] { engine_->FindKey(table_, common::kVdFileNameKey, recordNumber, key); });
  return engine_->OpOk();
}

void VdFileDatabase::Add(const common::VdFileRecord& record) {
  common::Repeat(lockRetry_, [&] { engine_->LockTable(table_); });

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
    common::FatalError(true, "Couldnt Add File Rec to the Database " + Code(engine_->OpError()));
  }

  const isam::KeyString keys[] = {
      common::VdFileNameKey(record.fileName),
      common::VdFileAreaDateKey(record.areaNumber, record.fileDate),
      common::VdFileDateKey(record.fileDate),
  };
  for (std::uint16_t k = 1; k <= 3; ++k) {
    engine_->AddKey(table_, k, recordNumber, keys[k - 1]);
    if (!engine_->OpOk()) {
      common::FatalError(true, "Couldnt Add File Key to the Database " + std::to_string(k) + " " +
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
      common::FatalError(true, "Couldnt Add KeyWord Key to the Database " +
                                   std::to_string(slot + 1) + " " + Code(engine_->OpError()));
    }
  }
  Unlock();
}

// Releasing the lock writes the changed pages back; a failure there would lose the entry while
// the run went on as if it were stored.
void VdFileDatabase::Unlock() {
  engine_->UnlockTable(table_);
  if (!engine_->OpOk()) {
    common::FatalError(true, "Could Not Unlock the Database " + Code(engine_->OpError()));
  }
}

}  // namespace load
