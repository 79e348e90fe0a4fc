#include "post/wildcat_database.h"

#include "common/table_open.h"
#include "host/runtime.h"
#include "host/text.h"
#include "common/wildcat_keys.h"
#include "screen/display.h"

namespace post {

namespace {

constexpr int kWildcatErrorExitCode = 2;
constexpr std::uint8_t kErrorLabelAttribute = 0x0C;
constexpr std::uint8_t kErrorTextAttribute = 0x0F;
constexpr int kErrorTextColumn = 7;

}  // namespace

void WildcatError(isam::Engine& engine, isam::Code code, std::string_view message) {
  screen::ClearScreen();
  screen::WriteAt(kWildcatErrorRow, 1, "Error", kErrorLabelAttribute);
  screen::WriteAt(kWildcatErrorRow, kErrorTextColumn,
                  std::string(message) + "  " + std::to_string(isam::CodeNumber(code)),
                  kErrorTextAttribute);
  screen::Delay(kWildcatErrorWaitMilliseconds);
  // The run ends on this error already: a table that also fails to close changes nothing.
  static_cast<void>(engine.CloseAllTables());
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
  const common::TableFailureReport report{
      [this](isam::Code code) { WildcatError(engine_, code, "Unable to create file database"); },
      [this](isam::Code code) { WildcatError(engine_, code, "Unable to open file database"); },
      [this](std::int32_t) {
        WildcatError(engine_, isam::Code::kCorruptHeader, "Unable to open file database");
      }};
  handle_ = common::OpenOrCreateTable(engine_, TableName(makewild), Definition(), settings, retry_,
                                      report);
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
    WildcatError(engine_, unlocked.code(), "Unable to unlock file " + retry_.ResourceName());
  }
}

// Without a network the changes reach the files only here.
void WildcatDatabase::Close() {
  const isam::Status closed = engine_.CloseTable(handle_);
  if (!closed.ok()) WildcatError(engine_, closed.code(), "Unable to close file database");
}

void WildcatDatabase::AddKeyOrFail(int keyNumber, std::int32_t recordNumber,
                                   const isam::KeyString& key) {
  const isam::Status added =
      engine_.AddKey(handle_, static_cast<std::uint16_t>(keyNumber), recordNumber, key);
  if (!added.ok()) {
    WildcatError(engine_, added.code(), "Unable to add file key #" + std::to_string(keyNumber));
  }
}

bool WildcatDatabase::AddFileRecord(common::wildcat::FileRecord& record) {
  const bool held = LockResource();
  bool added = false;
  std::int32_t recordNumber = 0;
  const isam::KeyString nameKey = common::wildcat::FileKey(record, 1);
  const isam::Status found = common::Repeat(retry_, [&] {
    return engine_.FindKey(handle_, common::wildcat::kNameIndex, recordNumber, nameKey);
  });
  if (!found.ok()) {
    record.SetFileName(host::UpperCase(record.FileName()));
    const isam::Status stored =
        engine_.AddVarRecord(handle_, recordNumber, record.bytes().data(),
                             static_cast<std::uint16_t>(record.StoredLength()));
    if (!stored.ok()) WildcatError(engine_, stored.code(), "Unable to add file record");
    for (int keyNumber = 1; keyNumber < common::wildcat::kKeywordIndex; ++keyNumber) {
      const isam::KeyString key = common::wildcat::FileKey(record, keyNumber);
      if (!key.empty()) AddKeyOrFail(keyNumber, recordNumber, key);
    }
    for (int slot = 1; slot <= common::wildcat::kKeywordSlots; ++slot) {
      const std::string keyword = record.Keyword(slot);
      if (keyword.empty()) continue;
      const isam::Status keyAdded = engine_.AddKey(handle_, common::wildcat::kKeywordIndex,
                                                   recordNumber, common::wildcat::KeywordKey(keyword));
      // Two slots whose keywords pack alike give the same entry twice; the first stands for both.
      if (!keyAdded.ok() && keyAdded.code() != isam::Code::kDuplicateEntry) {
        WildcatError(engine_, keyAdded.code(),
                     "Unable to add file key #" + std::to_string(common::wildcat::kKeywordIndex));
      }
    }
    added = true;
  }
  if (held) UnlockResource();
  return added;
}

}  // namespace post
