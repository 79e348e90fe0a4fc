#include "post/wildcat_database.h"

#include "host/file.h"
#include "host/runtime.h"
#include "host/text.h"
#include "isam/error_codes.h"
#include "post/wildcat_keys.h"
#include "screen/display.h"

namespace post {

namespace {

constexpr int kWildcatErrorExitCode = 2;
constexpr std::uint8_t kErrorLabelAttribute = 0x0C;
constexpr std::uint8_t kErrorTextAttribute = 0x0F;
constexpr int kErrorTextColumn = 7;

}  // namespace

void WildcatError(isam::Engine& engine, std::int32_t code, std::string_view message) {
  screen::ClearScreen();
  screen::WriteAt(kWildcatErrorRow, 1, "Error", kErrorLabelAttribute);
  screen::WriteAt(kWildcatErrorRow, kErrorTextColumn,
                  std::string(message) + "  " + std::to_string(code), kErrorTextAttribute);
  screen::Delay(kWildcatErrorWaitMilliseconds);
  engine.CloseAllTables();
  host::ExitProgram(kWildcatErrorExitCode);
}

WildcatDatabase::WildcatDatabase(isam::Engine& engine)
    : engine_(engine),
      retry_(engine, [&engine](std::int16_t code, const std::string& resource) {
        WildcatError(engine, code, "Unable to lock file " + resource);
      }) {}

std::string WildcatDatabase::TableName(const common::MakewildRecord& makewild) {
  return makewild.FileDatabaseDirectory() + wildcat::kTableBaseName;
}

void WildcatDatabase::Open(const common::MakewildRecord& makewild) {
  const std::string name = TableName(makewild);
  if (!host::FileExists(name + ".DAT")) {
    isam::KeyDefinitions keys{};
    for (std::size_t i = 0; i < wildcat::kKeys.size(); ++i) {
      keys[i].keyLength = wildcat::kKeys[i].length;
      keys[i].allowDuplicates = wildcat::kKeys[i].duplicatesAllowed ? 1 : 0;
    }
    engine_.CreateTable(name, static_cast<std::int32_t>(wildcat::kPhysicalRecordLength),
                        wildcat::kKeyCount, keys);
    if (!engine_.OpOk()) WildcatError(engine_, engine_.OpError(), "Unable to create file database");
  }
  const bool saveMode = makewild.FileDatabaseMode() == common::kFileDatabaseSaveMode;
  const bool shared = makewild.NetworkType() != 0;
  Repeat(retry_, [&] {
    engine_.OpenTable(handle_, name, /*readOnly=*/false, /*noLocking=*/false, saveMode, shared);
  });
  if (!engine_.OpOk()) WildcatError(engine_, engine_.OpError(), "Unable to open file database");
  // A table of another record length is not the board's file database (or is damaged).
  if (engine_.RecordLength(handle_) != static_cast<std::int32_t>(wildcat::kPhysicalRecordLength)) {
    WildcatError(engine_, isam::code::kCorruptHeader, "Unable to open file database");
  }
}

bool WildcatDatabase::FileExists(std::string_view fileName) {
  std::int32_t recordNumber = 0;
  const isam::KeyString key = wildcat::NameKey(fileName);
  Repeat(retry_, [&] { engine_.FindKey(handle_, wildcat::kNameIndex, recordNumber, key); });
  return engine_.OpOk();
}

bool WildcatDatabase::LockResource() {
  if (fileLockHeld_) return false;
  retry_.SetResourceName("FILE");
  Repeat(retry_, [&] { engine_.LockTable(handle_); });
  // Held whatever the outcome: a refusal other than a conflict leaves the engine's own checks
  // to decide about the additions.
  fileLockHeld_ = true;
  return true;
}

// Releasing the lock of a shared table writes the changed pages and headers back: a failure
// there loses what was added while the run would go on as if it were stored.
void WildcatDatabase::UnlockResource() {
  if (!fileLockHeld_) return;
  Repeat(retry_, [&] { engine_.UnlockTable(handle_); });
  fileLockHeld_ = false;
  if (!engine_.OpOk()) {
    WildcatError(engine_, engine_.OpError(), "Unable to unlock file " + retry_.ResourceName());
  }
}

// Without a network the changes reach the files only here.
void WildcatDatabase::Close() {
  engine_.CloseTable(handle_);
  if (!engine_.OpOk()) WildcatError(engine_, engine_.OpError(), "Unable to close file database");
}

void WildcatDatabase::AddKeyOrFail(int keyNumber, std::int32_t recordNumber,
                                   const isam::KeyString& key) {
  engine_.AddKey(handle_, static_cast<std::uint16_t>(keyNumber), recordNumber, key);
  if (!engine_.OpOk()) {
    WildcatError(engine_, engine_.OpError(), "Unable to add file key #" + std::to_string(keyNumber));
  }
}

bool WildcatDatabase::AddFileRecord(wildcat::FileRecord& record) {
  const bool held = LockResource();
  bool added = false;
  std::int32_t recordNumber = 0;
  const isam::KeyString nameKey = wildcat::FileKey(record, 1);
  Repeat(retry_, [&] { engine_.FindKey(handle_, wildcat::kNameIndex, recordNumber, nameKey); });
  if (!engine_.OpOk()) {
    record.SetFileName(host::UpperCase(record.FileName()));
    engine_.AddVarRecord(handle_, recordNumber, record.bytes().data(),
                         static_cast<std::uint16_t>(record.StoredLength()));
    if (!engine_.OpOk()) WildcatError(engine_, engine_.OpError(), "Unable to add file record");
    for (int keyNumber = 1; keyNumber < wildcat::kKeywordIndex; ++keyNumber) {
      const isam::KeyString key = wildcat::FileKey(record, keyNumber);
      if (!key.empty()) AddKeyOrFail(keyNumber, recordNumber, key);
    }
    for (int slot = 1; slot <= wildcat::kKeywordSlots; ++slot) {
      const std::string keyword = record.Keyword(slot);
      if (keyword.empty()) continue;
      engine_.AddKey(handle_, wildcat::kKeywordIndex, recordNumber, wildcat::KeywordKey(keyword));
      // Two slots whose keywords pack alike give the same entry twice; the first stands for both.
      if (!engine_.OpOk() && engine_.OpError() != isam::code::kDuplicateEntry) {
        WildcatError(engine_, engine_.OpError(),
                     "Unable to add file key #" + std::to_string(wildcat::kKeywordIndex));
      }
    }
    added = true;
  }
  if (held) UnlockResource();
  return added;
}

}  // namespace post
