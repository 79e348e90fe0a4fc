#include "post/recredit.h"

#include <algorithm>
#include <string>

#include "common/repair_hint.h"
#include "common/reporting.h"
#include "common/vd_user_record.h"
#include "isam/keys.h"
#include "post/recredit_amount.h"

namespace post {

namespace {

void LockUsers(isam::Engine& engine, isam::TableHandle users, common::LockRetry& retry) {
  // A refusal other than another node's lock is left to the steps below: a change on a shared
  // table that is not locked fails there (10398) and ends the run with its message.
  static_cast<void>(common::Repeat(retry, [&] { return engine.LockTable(users); }));
}

void WriteAccount(isam::Engine& engine, isam::TableHandle users, std::int32_t recordNumber,
                  const common::user::UserRecord& record) {
  const isam::Status written =
      engine.PutRecord(users, recordNumber, record.bytes().data(), /*noLockCheck=*/false);
  if (!written.ok()) {
    common::FatalError("Couldnt Update " + record.UserName() + " Record " +
                           std::to_string(isam::CodeNumber(written.code())),
                       common::RepairHintFor(users, written.code()));
  }
}

// A shared table's release writes its changes back and tells the other nodes; when it fails
// the account may not be as the run reports it.
void UnlockUsers(isam::Engine& engine, isam::TableHandle users) {
  const isam::Status unlocked = engine.UnlockTable(users);
  if (!unlocked.ok()) {
    common::FatalError(
        "Could Not Unlock the Database " + std::to_string(isam::CodeNumber(unlocked.code())),
        common::RepairHintFor(users, unlocked.code()));
  }
}

void ReadAccount(isam::Engine& engine, isam::TableHandle users, std::int32_t recordNumber,
                 common::user::UserRecord* record) {
  const isam::Status read =
      engine.GetRecord(users, recordNumber, record->bytes().data(), /*noReadLock=*/false);
  if (!read.ok()) {
    common::FatalError("Couldnt get users Record " + std::to_string(isam::CodeNumber(read.code())),
                       common::RepairHintFor(users, read.code()));
  }
}

bool SameBytes(const common::user::UserRecord& a, const common::user::UserRecord& b) {
  return std::equal(a.bytes().begin(), a.bytes().end(), b.bytes().begin());
}

}  // namespace

std::string FileCountAtZeroLine(std::string_view userName) {
  return "User Account For : " + std::string(userName) +
         " Has A File Count Of 0 - The File Count Stays 0";
}

void Recredit(isam::Engine& engine, isam::TableHandle users, common::LockRetry& retry,
              std::string_view userName, std::uint16_t fileCount, std::int32_t fileSize,
              double amount, RecreditSteps* steps) {
  const isam::KeyString key = common::user::AccountKey(common::user::ReverseName(userName));
  LockUsers(engine, users, retry);
  std::int32_t recordNumber = 0;
  const isam::Status found = engine.FindKey(users, common::user::kNameIndex, recordNumber, key);
  if (!found.ok()) {
    common::FatalError("Error Searching for " + isam::UnpackKey(key) + " " +
                           std::to_string(isam::CodeNumber(found.code())),
                       common::RepairHintFor(users, found.code()));
  }
  common::user::UserRecord record;
  ReadAccount(engine, users, recordNumber, &record);
  const common::user::UserRecord before = record;
  if (FileCountStopsAtZero(fileCount, before)) common::LogLine(FileCountAtZeroLine(userName));
  ApplyRecredit(fileCount, fileSize, amount, &record);
  if (steps != nullptr) steps->BeforeWrite(recordNumber, before, record);
  WriteAccount(engine, users, recordNumber, record);
  if (steps != nullptr) steps->Written();
  UnlockUsers(engine, users);
}

ResumedRecredit ResumeRecredit(isam::Engine& engine, isam::TableHandle users,
                               common::LockRetry& retry, std::int32_t recordNumber,
                               const common::user::UserRecord& before,
                               const common::user::UserRecord& after, RecreditSteps* steps) {
  LockUsers(engine, users, retry);
  common::user::UserRecord current;
  ReadAccount(engine, users, recordNumber, &current);
  ResumedRecredit outcome = ResumedRecredit::kChangedMeanwhile;
  if (SameBytes(current, after)) {
    outcome = ResumedRecredit::kWrittenBefore;
  } else if (SameBytes(current, before)) {
    if (steps != nullptr) steps->BeforeWrite(recordNumber, current, after);
    WriteAccount(engine, users, recordNumber, after);
    if (steps != nullptr) steps->Written();
    outcome = ResumedRecredit::kWrittenNow;
  }
  UnlockUsers(engine, users);
  return outcome;
}

}  // namespace post
