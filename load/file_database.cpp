#include "load/file_database.h"

#include "common/repair_hint.h"
#include "common/table_open.h"
#include "host/clock.h"
#include "host/stop.h"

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

common::Outcome Remembered(common::Outcome opened, isam::TableHandle table,
                           std::string_view tableName) {
  if (!opened.Failed() && !table.IsNil()) {
    common::RememberTableForRepair(table, ForRepair(tableName));
  }
  return opened;
}

}  // namespace

common::Outcome OpenFileDatabase(isam::Engine* engine, std::string_view tableName, bool net,
                                 isam::TableHandle* table) {
  common::LockRetry retry;
  return Remembered(
      common::OpenOrCreateTable(*engine, tableName, common::VdFileTableDefinition(),
                                common::TableOpenSettings{.saveMode = false, .shared = net}, retry,
                                FileDatabaseFailures(tableName), table),
      *table, tableName);
}

common::Outcome OpenFileDatabaseToRead(isam::Engine* engine, std::string_view tableName, bool net,
                                       isam::TableHandle* table) {
  common::LockRetry retry;
  return Remembered(
      common::OpenTableToRead(*engine, tableName, common::VdFileTableDefinition(),
                              common::TableOpenSettings{.saveMode = false, .shared = net}, retry,
                              FileDatabaseFailures(tableName), table),
      *table, tableName);
}

VdFileDatabase::VdFileDatabase(isam::Engine* engine, isam::TableHandle table)
    : engine_(engine), table_(table) {}

std::string VdFileDatabase::RepairHint(isam::Code code) const {
  return common::RepairHintFor(table_, code);
}

// Any failure, "not found" or another, answers that the name is not stored. The test is made
// under the write lock, taken for the entries that follow: without it, it would wait for the
// read lock behind every hold of another node, and a refusal there costs a whole retry delay.
common::Outcome VdFileDatabase::Contains(std::string_view fileName, bool* contained) {
  *contained = false;
  if (common::Outcome held = BeginHold(); held.Failed()) return held;
  isam::Status found;
  if (common::Outcome looked = Find(fileName, &found); looked.Failed()) return looked;
  *contained = found.ok();
  // An entry already stored counts towards the hold as a stored one does.
  return *contained ? EndHoldIfDue() : common::Outcome();
}

common::Outcome VdFileDatabase::Find(std::string_view fileName, isam::Status* found) {
  isam::KeyString key = common::VdFileNameKey(fileName);
  std::int32_t recordNumber = 0;
  return common::Repeat(
      lockRetry_,
      [&] { return engine_->FindKey(table_, common::kVdFileNameKey, recordNumber, key); }, found);
}

common::Outcome VdFileDatabase::Add(const common::VdFileRecord& record, bool* stored) {
  *stored = false;
  if (common::Outcome held = BeginHold(); held.Failed()) return held;

  // Another node may have stored the name since the test made before the lock was taken.
  std::int32_t recordNumber = 0;
  const isam::Status found = engine_->FindKey(table_, common::kVdFileNameKey, recordNumber,
                                              common::VdFileNameKey(record.fileName));
  if (found.ok()) return EndHoldIfDue();

  common::VdFileRecordBytes bytes = common::EncodeVdFileRecord(record);
  const isam::Status added = engine_->AddRecord(table_, recordNumber, bytes.data());
  if (!added.ok()) {
    return common::Outcome::FatalError("Couldnt Add File Rec to the Database " + Code(added),
                                       RepairHint(added.code()));
  }

  for (const common::VdFileEntryKey& entry : common::VdFileRecordKeys(record)) {
    const isam::Status keyAdded =
        engine_->AddKey(table_, static_cast<std::uint16_t>(entry.index), recordNumber, entry.key);
    if (entry.index != common::kVdFileKeywordKey) {
      if (!keyAdded.ok()) {
        return common::Outcome::FatalError("Couldnt Add File Key to the Database " +
                                               std::to_string(entry.index) + " " + Code(keyAdded),
                                           RepairHint(keyAdded.code()));
      }
    } else if (!keyAdded.ok() && keyAdded.code() != isam::Code::kDuplicateEntry) {
      // A keyword left twice by the duplicate removal is already indexed for this record.
      return common::Outcome::FatalError("Couldnt Add KeyWord Key to the Database " +
                                             std::to_string(entry.keywordSlot) + " " +
                                             Code(keyAdded),
                                         RepairHint(keyAdded.code()));
    }
  }
  ++storedCount_;
  *stored = true;
  return EndHoldIfDue();
}

common::Outcome VdFileDatabase::BeginHold() {
  if (holding_) return {};
  // A refusal other than another node's lock is left to the steps that follow: a write on a
  // shared table that is not locked fails there (10398) and ends the run with its message.
  isam::Status locked;
  if (common::Outcome given = common::Repeat(
          lockRetry_, [&] { return engine_->LockTable(table_); }, &locked);
      given.Failed()) {
    return given;
  }
  holding_ = locked.ok();
  entriesThisHold_ = 0;
  holdStartedAt_ = host::MonotonicMilliseconds();
  return {};
}

common::Outcome VdFileDatabase::EndHoldIfDue() {
  ++entriesThisHold_;
  if (entriesThisHold_ < kEntriesPerHold &&
      host::MonotonicMilliseconds() - holdStartedAt_ < kMillisecondsPerHold &&
      !host::StopRequested()) {
    return {};
  }
  return Release();
}

common::Outcome VdFileDatabase::Release() {
  if (!holding_) return {};
  holding_ = false;
  return Unlock();
}

// Releasing the lock writes the changed pages back; a failure there would lose the entry while
// the run went on as if it were stored.
common::Outcome VdFileDatabase::Unlock() {
  const isam::Status unlocked = engine_->UnlockTable(table_);
  if (!unlocked.ok()) {
    return common::Outcome::FatalError("Could Not Unlock the Database " + Code(unlocked),
                                       RepairHint(unlocked.code()));
  }
  return {};
}

}  // namespace load
