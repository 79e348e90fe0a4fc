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

common::Outcome WildcatError(isam::Engine& engine, isam::Code code, std::string_view message,
                             std::string_view repairHint) {
  screen::ClearScreen();
  screen::WriteAt(kWildcatErrorRow, 1, "Error", kErrorLabelAttribute);
  screen::WriteAt(kWildcatErrorRow, kErrorTextColumn,
                  std::string(message) + "  " + std::to_string(isam::CodeNumber(code)),
                  kErrorTextAttribute);
  screen::Delay(kWildcatErrorWaitMilliseconds);
  // The run ends on this error already: a table that also fails to close changes nothing.
  static_cast<void>(engine.CloseAllTables());
  return common::Outcome::Reported(kWildcatErrorExitCode, std::string(repairHint));
}

WildcatDatabase::WildcatDatabase(isam::Engine& engine)
    : engine_(engine), retry_([&engine](isam::Code code, const std::string& resource) {
        return WildcatError(engine, code, "Unable to lock file " + resource);
      }) {}

std::string WildcatDatabase::TableName(const common::MakewildRecord& makewild) {
  return makewild.FileDatabaseDirectory() + common::wildcat::kTableBaseName;
}

common::TableDefinition WildcatDatabase::Definition() {
  return common::wildcat::FileTableDefinition();
}

common::Outcome WildcatDatabase::Open(const common::MakewildRecord& makewild) {
  const common::TableOpenSettings settings{
      .saveMode = makewild.FileDatabaseMode() == common::kFileDatabaseSaveMode,
      .shared = makewild.NetworkType() != 0};
  // Its errors are shown on the screen only; a table of another record length is refused as one
  // the engine could not open.
  const common::TableForRepair repair{"vdpost", "the board's file database", TableName(makewild)};
  const common::TableFailureReport report{
      [this](isam::Code code) {
        return WildcatError(engine_, code, "Unable to create file database");
      },
      [this, repair](isam::Code code) {
        return WildcatError(engine_, code, "Unable to open file database",
                            common::RepairHint(repair, code));
      },
      [this](std::int32_t) {
        return WildcatError(engine_, isam::Code::kCorruptHeader, "Unable to open file database");
      },
      [this](const std::string& dataFile, const std::string& indexFile) {
        return WildcatError(engine_, isam::Code::kFileNotFound,
                            common::MissingDataFileMessage(dataFile),
                            common::MissingDataFileHint(dataFile, indexFile));
      }};
  if (common::Outcome opened = common::OpenOrCreateTable(engine_, TableName(makewild), Definition(),
                                                         settings, retry_, report, &handle_);
      opened.Failed()) {
    return opened;
  }
  common::RememberTableForRepair(handle_, repair);
  return {};
}

common::Outcome WildcatDatabase::FileExists(std::string_view fileName, bool* listed) {
  std::int32_t recordNumber = 0;
  const isam::KeyString key = common::wildcat::NameKey(fileName);
  // Any failure, "not found" or another, answers that the name is not listed.
  isam::Status found;
  common::Outcome looked = common::Repeat(
      retry_,
      [&] { return engine_.FindKey(handle_, common::wildcat::kNameIndex, recordNumber, key); },
      &found);
  *listed = !looked.Failed() && found.ok();
  return looked;
}

common::Outcome WildcatDatabase::LockResource(bool* taken) {
  *taken = false;
  if (fileLockHeld_) return {};
  retry_.SetResourceName("FILE");
  // Held whatever the outcome: a refusal other than a conflict leaves the engine's own checks
  // to decide about the additions (a write on a shared table that is not locked fails 10398).
  isam::Status locked;
  if (common::Outcome given = common::Repeat(
          retry_, [&] { return engine_.LockTable(handle_); }, &locked);
      given.Failed()) {
    return given;
  }
  fileLockHeld_ = true;
  *taken = true;
  return {};
}

// Releasing the lock of a shared table writes the changed pages and headers back: a failure
// there loses what was added while the run would go on as if it were stored.
common::Outcome WildcatDatabase::UnlockResource() {
  if (!fileLockHeld_) return {};
  isam::Status unlocked;
  common::Outcome given = common::Repeat(
      retry_, [&] { return engine_.UnlockTable(handle_); }, &unlocked);
  fileLockHeld_ = false;
  if (given.Failed()) return given;
  if (!unlocked.ok()) {
    return WildcatError(engine_, unlocked.code(), "Unable to unlock file " + retry_.ResourceName(),
                        common::RepairHintFor(handle_, unlocked.code()));
  }
  return {};
}

// Without a network the changes reach the files only here.
common::Outcome WildcatDatabase::Close() {
  const isam::Status closed = engine_.CloseTable(handle_);
  if (!closed.ok()) {
    return WildcatError(engine_, closed.code(), "Unable to close file database",
                        common::RepairHintFor(handle_, closed.code()));
  }
  return {};
}

common::Outcome WildcatDatabase::AddKey(int keyNumber, std::int32_t recordNumber,
                                        const isam::KeyString& key) {
  const isam::Status added =
      engine_.AddKey(handle_, static_cast<std::uint16_t>(keyNumber), recordNumber, key);
  if (!added.ok()) {
    return WildcatError(engine_, added.code(),
                        "Unable to add file key #" + std::to_string(keyNumber),
                        common::RepairHintFor(handle_, added.code()));
  }
  return {};
}

common::Outcome WildcatDatabase::AddKeys(std::int32_t recordNumber,
                                         const common::wildcat::FileRecord& record, bool resuming) {
  for (int keyNumber = 1; keyNumber < common::wildcat::kKeywordIndex; ++keyNumber) {
    const isam::KeyString key = common::wildcat::FileKey(record, keyNumber);
    if (key.empty()) continue;
    const bool duplicates =
        common::wildcat::kKeys[static_cast<std::size_t>(keyNumber - 1)].duplicatesAllowed;
    if (resuming && !duplicates) {
      std::int32_t listed = 0;
      isam::Status found;
      if (common::Outcome given = common::Repeat(
              retry_,
              [&] {
                return engine_.FindKey(handle_, static_cast<std::uint16_t>(keyNumber), listed, key);
              },
              &found);
          given.Failed()) {
        return given;
      }
      if (found.ok() && listed == recordNumber) continue;
    }
    if (resuming && duplicates) {
      // An entry of this key and record number that is already there is refused as a duplicate.
      const isam::Status added =
          engine_.AddKey(handle_, static_cast<std::uint16_t>(keyNumber), recordNumber, key);
      if (added.ok() || added.code() == isam::Code::kDuplicateEntry) continue;
      return WildcatError(engine_, added.code(),
                          "Unable to add file key #" + std::to_string(keyNumber),
                          common::RepairHintFor(handle_, added.code()));
    }
    if (common::Outcome added = AddKey(keyNumber, recordNumber, key); added.Failed()) {
      return added;
    }
  }
  for (int slot = 1; slot <= common::wildcat::kKeywordSlots; ++slot) {
    const std::string keyword = record.Keyword(slot);
    if (keyword.empty()) continue;
    const isam::Status keyAdded =
        engine_.AddKey(handle_, common::wildcat::kKeywordIndex, recordNumber,
                       common::wildcat::KeywordKey(keyword));
    // Two slots whose keywords pack alike give the same entry twice; the first stands for both.
    if (!keyAdded.ok() && keyAdded.code() != isam::Code::kDuplicateEntry) {
      return WildcatError(
          engine_, keyAdded.code(),
          "Unable to add file key #" + std::to_string(common::wildcat::kKeywordIndex),
          common::RepairHintFor(handle_, keyAdded.code()));
    }
  }
  return {};
}

common::Outcome WildcatDatabase::AddFileRecord(common::wildcat::FileRecord& record, bool* added,
                                               PostingSteps* steps) {
  *added = false;
  bool held = false;
  if (common::Outcome locked = LockResource(&held); locked.Failed()) return locked;
  std::int32_t recordNumber = 0;
  const isam::KeyString nameKey = common::wildcat::FileKey(record, 1);
  isam::Status found;
  if (common::Outcome given = common::Repeat(
          retry_,
          [&] {
            return engine_.FindKey(handle_, common::wildcat::kNameIndex, recordNumber, nameKey);
          },
          &found);
      given.Failed()) {
    return given;
  }
  if (!found.ok()) {
    record.SetFileName(host::UpperCase(record.FileName()));
    if (steps != nullptr) {
      if (common::Outcome noted = steps->BeforeAdd(engine_.NextRecordNumber(handle_), record);
          noted.Failed()) {
        return noted;
      }
    }
    const isam::Status stored =
        engine_.AddVarRecord(handle_, recordNumber, record.bytes().data(),
                             static_cast<std::uint16_t>(record.StoredLength()));
    if (!stored.ok()) {
      return WildcatError(engine_, stored.code(), "Unable to add file record",
                          common::RepairHintFor(handle_, stored.code()));
    }
    if (steps != nullptr) {
      if (common::Outcome noted = steps->Added(recordNumber); noted.Failed()) return noted;
    }
    if (common::Outcome keyed = AddKeys(recordNumber, record, /*resuming=*/false); keyed.Failed()) {
      return keyed;
    }
    *added = true;
  }
  if (held) return UnlockResource();
  return {};
}

common::Outcome WildcatDatabase::ReadLiveRecord(std::int32_t recordNumber,
                                                common::wildcat::FileRecord* record, bool* live) {
  *live = false;
  // Past the highest record handed out the file may still hold the bytes of an addition that
  // was undone; a record on the free chain carries its link.
  if (recordNumber < 1 || recordNumber > engine_.HighestRecordNumber(handle_)) return {};
  record->Clear();
  isam::Status read;
  if (common::Outcome given = common::Repeat(
          retry_,
          [&] {
            return engine_.GetRecord(handle_, recordNumber, record->bytes().data(),
                                     /*noReadLock=*/false);
          },
          &read);
      given.Failed()) {
    return given;
  }
  *live = read.ok() && record->RecordLink() == 0;
  return {};
}

common::Outcome WildcatDatabase::ResumeFileRecord(std::int32_t recordNumber,
                                                  std::int32_t expectedRecordNumber,
                                                  std::string_view fileName,
                                                  const RecordTest& isOurs, PostingSteps* steps,
                                                  common::wildcat::FileRecord* stored,
                                                  ResumedPosting* resumed) {
  *resumed = ResumedPosting::kCompleted;
  bool held = false;
  if (common::Outcome locked = LockResource(&held); locked.Failed()) return locked;
  std::int32_t listed = 0;
  const isam::KeyString nameKey = common::wildcat::NameKey(fileName);
  isam::Status found;
  if (common::Outcome given = common::Repeat(
          retry_,
          [&] { return engine_.FindKey(handle_, common::wildcat::kNameIndex, listed, nameKey); },
          &found);
      given.Failed()) {
    return given;
  }
  const bool nameListed = found.ok();
  // The record may be in the table although its number never reached the caller: it took the
  // number it was expected to get (the table was locked from then on).
  const std::int32_t candidate = recordNumber != 0 ? recordNumber : expectedRecordNumber;
  bool live = false;
  if (common::Outcome read = ReadLiveRecord(candidate, stored, &live); read.Failed()) return read;
  const bool ours = live && isOurs(*stored);
  if (nameListed && (!ours || listed != candidate)) {
    *resumed = ResumedPosting::kListedByAnother;
  } else if (!ours) {
    // The name is listed nowhere. Even a record number the journal had from the table says
    // little: the addition may never have reached the disk (a kill before the shared table's
    // release), and another node's posting may have taken the number since. Only the record
    // itself, renamed since (everything but its name as the run added it), is left alone, so
    // that the file is not listed twice; otherwise the file is posted now.
    common::wildcat::FileRecord underOurName = *stored;
    underOurName.SetFileName(host::UpperCase(fileName));
    *resumed =
        live && isOurs(underOurName) ? ResumedPosting::kRenamed : ResumedPosting::kNeverAdded;
  } else {
    if (recordNumber == 0 && steps != nullptr) {
      if (common::Outcome noted = steps->Added(candidate); noted.Failed()) return noted;
    }
    if (common::Outcome keyed = AddKeys(candidate, *stored, /*resuming=*/true); keyed.Failed()) {
      return keyed;
    }
  }
  if (held) return UnlockResource();
  return {};
}

}  // namespace post
