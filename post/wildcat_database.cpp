#include "post/wildcat_database.h"

#include "common/repair_hint.h"
#include "common/table_open.h"
#include "common/wildcat_keys.h"
#include "host/runtime.h"
#include "host/text.h"
#include "screen/display.h"

namespace post {

namespace {

constexpr int kWildcatErrorExitCode = 2;
constexpr std::uint8_t kErrorLabelAttribute = 0x0C;
constexpr std::uint8_t kErrorTextAttribute = 0x0F;
constexpr int kErrorTextColumn = 7;

}  // namespace

void WildcatError(isam::Engine& engine, isam::Code code, std::string_view message,
                  std::string_view repairHint) {
  screen::ClearScreen();
  screen::WriteAt(kWildcatErrorRow, 1, "Error", kErrorLabelAttribute);
  screen::WriteAt(kWildcatErrorRow, kErrorTextColumn,
                  std::string(message) + "  " + std::to_string(isam::CodeNumber(code)),
                  kErrorTextAttribute);
  screen::Delay(kWildcatErrorWaitMilliseconds);
  // The run ends on this error already: a table that also fails to close changes nothing.
  static_cast<void>(engine.CloseAllTables());
  if (!repairHint.empty()) host::ExitProgramSaying(kWildcatErrorExitCode, repairHint);
  host::ExitProgram(kWildcatErrorExitCode);
}

WildcatDatabase::WildcatDatabase(isam::Engine& engine)
    : engine_(engine), retry_([&engine](isam::Code code, const std::string& resource) {
        WildcatError(engine, code, "Unable to lock file " + resource);
      }) {}

std::string WildcatDatabase::TableName(const common::MakewildRecord& makewild) {
  return makewild.FileDatabaseDirectory() + common::wildcat::kTableBaseName;
}

common::TableDefinition WildcatDatabase::Definition() {
  return common::wildcat::FileTableDefinition();
}

void WildcatDatabase::Open(const common::MakewildRecord& makewild) {
  const common::TableOpenSettings settings{
      .saveMode = makewild.FileDatabaseMode() == common::kFileDatabaseSaveMode,
      .shared = makewild.NetworkType() != 0};
  // Its errors are shown on the screen only; a table of another record length is refused as one
  // the engine could not open.
  const common::TableForRepair repair{"vdpost", "the board's file database", TableName(makewild)};
  const common::TableFailureReport report{
      [this](isam::Code code) -> common::Outcome {
        WildcatError(engine_, code, "Unable to create file database");
      },
      [this, repair](isam::Code code) -> common::Outcome {
        WildcatError(engine_, code, "Unable to open file database",
                     common::RepairHint(repair, code));
      },
      [this](std::int32_t) -> common::Outcome {
        WildcatError(engine_, isam::Code::kCorruptHeader, "Unable to open file database");
      },
      [this](const std::string& dataFile, const std::string& indexFile) -> common::Outcome {
        WildcatError(engine_, isam::Code::kFileNotFound, common::MissingDataFileMessage(dataFile),
                     common::MissingDataFileHint(dataFile, indexFile));
      }};
  common::EndRunIfFailed(common::OpenOrCreateTable(engine_, TableName(makewild), Definition(),
                                                   settings, retry_, report, &handle_));
  common::RememberTableForRepair(handle_, repair);
}

bool WildcatDatabase::FileExists(std::string_view fileName) {
  std::int32_t recordNumber = 0;
  const isam::KeyString key = common::wildcat::NameKey(fileName);
  // Any failure, "not found" or another, answers that the name is not listed.
  return common::Repeat(retry_,
                        [&] {
                          return engine_.FindKey(handle_, common::wildcat::kNameIndex, recordNumber,
                                                 key);
                        })
      .ok();
}

bool WildcatDatabase::LockResource() {
  if (fileLockHeld_) return false;
  retry_.SetResourceName("FILE");
  // Held whatever the outcome: a refusal other than a conflict leaves the engine's own checks
  // to decide about the additions (a write on a shared table that is not locked fails 10398).
  static_cast<void>(common::Repeat(retry_, [&] { return engine_.LockTable(handle_); }));
  fileLockHeld_ = true;
  return true;
}

// Releasing the lock of a shared table writes the changed pages and headers back: a failure
// there loses what was added while the run would go on as if it were stored.
void WildcatDatabase::UnlockResource() {
  if (!fileLockHeld_) return;
  const isam::Status unlocked =
      common::Repeat(retry_, [&] { return engine_.UnlockTable(handle_); });
  fileLockHeld_ = false;
  if (!unlocked.ok()) {
    WildcatError(engine_, unlocked.code(), "Unable to unlock file " + retry_.ResourceName(),
                 common::RepairHintFor(handle_, unlocked.code()));
  }
}

// Without a network the changes reach the files only here.
void WildcatDatabase::Close() {
  const isam::Status closed = engine_.CloseTable(handle_);
  if (!closed.ok()) {
    WildcatError(engine_, closed.code(), "Unable to close file database",
                 common::RepairHintFor(handle_, closed.code()));
  }
}

void WildcatDatabase::AddKeyOrFail(int keyNumber, std::int32_t recordNumber,
                                   const isam::KeyString& key) {
  const isam::Status added =
      engine_.AddKey(handle_, static_cast<std::uint16_t>(keyNumber), recordNumber, key);
  if (!added.ok()) {
    WildcatError(engine_, added.code(), "Unable to add file key #" + std::to_string(keyNumber),
                 common::RepairHintFor(handle_, added.code()));
  }
}

void WildcatDatabase::AddKeys(std::int32_t recordNumber, const common::wildcat::FileRecord& record,
                              bool resuming) {
  for (int keyNumber = 1; keyNumber < common::wildcat::kKeywordIndex; ++keyNumber) {
    const isam::KeyString key = common::wildcat::FileKey(record, keyNumber);
    if (key.empty()) continue;
    const bool duplicates =
        common::wildcat::kKeys[static_cast<std::size_t>(keyNumber - 1)].duplicatesAllowed;
    if (resuming && !duplicates) {
      std::int32_t listed = 0;
      const isam::Status found = common::Repeat(retry_, [&] {
        return engine_.FindKey(handle_, static_cast<std::uint16_t>(keyNumber), listed, key);
      });
      if (found.ok() && listed == recordNumber) continue;
    }
    if (resuming && duplicates) {
      // An entry of this key and record number that is already there is refused as a duplicate.
      const isam::Status added =
          engine_.AddKey(handle_, static_cast<std::uint16_t>(keyNumber), recordNumber, key);
      if (added.ok() || added.code() == isam::Code::kDuplicateEntry) continue;
      WildcatError(engine_, added.code(), "Unable to add file key #" + std::to_string(keyNumber),
                   common::RepairHintFor(handle_, added.code()));
    }
    AddKeyOrFail(keyNumber, recordNumber, key);
  }
  for (int slot = 1; slot <= common::wildcat::kKeywordSlots; ++slot) {
    const std::string keyword = record.Keyword(slot);
    if (keyword.empty()) continue;
    const isam::Status keyAdded =
        engine_.AddKey(handle_, common::wildcat::kKeywordIndex, recordNumber,
                       common::wildcat::KeywordKey(keyword));
    // Two slots whose keywords pack alike give the same entry twice; the first stands for both.
    if (!keyAdded.ok() && keyAdded.code() != isam::Code::kDuplicateEntry) {
      WildcatError(engine_, keyAdded.code(),
                   "Unable to add file key #" + std::to_string(common::wildcat::kKeywordIndex),
                   common::RepairHintFor(handle_, keyAdded.code()));
    }
  }
}

bool WildcatDatabase::AddFileRecord(common::wildcat::FileRecord& record, PostingSteps* steps) {
  const bool held = LockResource();
  bool added = false;
  std::int32_t recordNumber = 0;
  const isam::KeyString nameKey = common::wildcat::FileKey(record, 1);
  const isam::Status found = common::Repeat(retry_, [&] {
    return engine_.FindKey(handle_, common::wildcat::kNameIndex, recordNumber, nameKey);
  });
  if (!found.ok()) {
    record.SetFileName(host::UpperCase(record.FileName()));
    if (steps != nullptr) steps->BeforeAdd(engine_.NextRecordNumber(handle_), record);
    const isam::Status stored =
        engine_.AddVarRecord(handle_, recordNumber, record.bytes().data(),
                             static_cast<std::uint16_t>(record.StoredLength()));
    if (!stored.ok()) {
      WildcatError(engine_, stored.code(), "Unable to add file record",
                   common::RepairHintFor(handle_, stored.code()));
    }
    if (steps != nullptr) steps->Added(recordNumber);
    AddKeys(recordNumber, record, /*resuming=*/false);
    added = true;
  }
  if (held) UnlockResource();
  return added;
}

bool WildcatDatabase::ReadLiveRecord(std::int32_t recordNumber,
                                     common::wildcat::FileRecord* record) {
  // Past the highest record handed out the file may still hold the bytes of an addition that
  // was undone; a record on the free chain carries its link.
  if (recordNumber < 1 || recordNumber > engine_.HighestRecordNumber(handle_)) return false;
  record->Clear();
  const isam::Status read = common::Repeat(retry_, [&] {
    return engine_.GetRecord(handle_, recordNumber, record->bytes().data(), /*noReadLock=*/false);
  });
  return read.ok() && record->RecordLink() == 0;
}

ResumedPosting WildcatDatabase::ResumeFileRecord(std::int32_t recordNumber,
                                                 std::int32_t expectedRecordNumber,
                                                 std::string_view fileName,
                                                 const RecordTest& isOurs, PostingSteps* steps,
                                                 common::wildcat::FileRecord* stored) {
  const bool held = LockResource();
  std::int32_t listed = 0;
  const isam::KeyString nameKey = common::wildcat::NameKey(fileName);
  const bool nameListed =
      common::Repeat(retry_, [&] {
        return engine_.FindKey(handle_, common::wildcat::kNameIndex, listed, nameKey);
      }).ok();
  // The record may be in the table although its number never reached the caller: it took the
  // number it was expected to get (the table was locked from then on).
  const std::int32_t candidate = recordNumber != 0 ? recordNumber : expectedRecordNumber;
  const bool live = ReadLiveRecord(candidate, stored);
  const bool ours = live && isOurs(*stored);
  ResumedPosting outcome = ResumedPosting::kCompleted;
  if (nameListed && (!ours || listed != candidate)) {
    outcome = ResumedPosting::kListedByAnother;
  } else if (!ours) {
    // The name is listed nowhere. Even a record number the journal had from the table says
    // little: the addition may never have reached the disk (a kill before the shared table's
    // release), and another node's posting may have taken the number since. Only the record
    // itself, renamed since (everything but its name as the run added it), is left alone, so
    // that the file is not listed twice; otherwise the file is posted now.
    common::wildcat::FileRecord underOurName = *stored;
    underOurName.SetFileName(host::UpperCase(fileName));
    outcome = live && isOurs(underOurName) ? ResumedPosting::kRenamed : ResumedPosting::kNeverAdded;
  } else {
    if (recordNumber == 0 && steps != nullptr) steps->Added(candidate);
    AddKeys(candidate, *stored, /*resuming=*/true);
  }
  if (held) UnlockResource();
  return outcome;
}

}  // namespace post
