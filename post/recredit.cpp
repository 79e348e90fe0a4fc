/*
 * Changes one user's account under the table lock, in the order lock, read, write, unlock. A first
 * attempt finds the record by key and computes the new image; a resumed one is handed the record
 * number with both images and decides by comparing bytes. Both write through the same helper,
 * which tells the caller's step object just before and just after the write, so a cut-short run
 * can be told apart from a finished one.
 */
#include "post/recredit.h"

#include <algorithm>
#include <string>

#include "common/repair_hint.h"
#include "common/vd_user_record.h"
#include "isam/keys.h"
#include "post/recredit_amount.h"

namespace post {

namespace {

common::Outcome LockUsers(isam::Engine& engine, isam::TableHandle users, common::LockRetry& retry) {
  // A refusal other than another node's lock is left to the steps below: a change on a shared
  // table that is not locked fails there (10398) and ends the run with its message.
  isam::Status locked;
  return common::Repeat(
      retry, [&] { return engine.LockTable(users); }, &locked);
}

// Passing noLockCheck as false keeps the engine's own lock check, on which LockUsers relies when
// it lets a refusal through.
common::Outcome WriteAccount(isam::Engine& engine, isam::TableHandle users,
                             std::int32_t recordNumber, const common::user::UserRecord& record) {
  const isam::Status written =
      engine.PutRecord(users, recordNumber, record.bytes().data(), /*noLockCheck=*/false);
  if (!written.ok()) {
    return common::Outcome::FatalError("Couldnt Update " + record.UserName() + " Record " +
                                           std::to_string(isam::CodeNumber(written.code())),
                                       common::RepairHintFor(users, written.code()));
  }
  return {};
}

// A shared table's release writes its changes back and tells the other nodes; when it fails
// the account may not be as the run reports it.
common::Outcome UnlockUsers(isam::Engine& engine, isam::TableHandle users) {
  const isam::Status unlocked = engine.UnlockTable(users);
  if (!unlocked.ok()) {
    return common::Outcome::FatalError(
        "Could Not Unlock the Database " + std::to_string(isam::CodeNumber(unlocked.code())),
        common::RepairHintFor(users, unlocked.code()));
  }
  return {};
}

common::Outcome ReadAccount(isam::Engine& engine, isam::TableHandle users,
                            std::int32_t recordNumber, common::user::UserRecord* record) {
  const isam::Status read =
      engine.GetRecord(users, recordNumber, record->bytes().data(), /*noReadLock=*/false);
  if (!read.ok()) {
    return common::Outcome::FatalError(
        "Couldnt get users Record " + std::to_string(isam::CodeNumber(read.code())),
        common::RepairHintFor(users, read.code()));
  }
  return {};
}

// Writes the account between the steps' notes.
common::Outcome WriteAccountNoted(isam::Engine& engine, isam::TableHandle users,
                                  std::int32_t recordNumber, const common::user::UserRecord& before,
                                  const common::user::UserRecord& after, RecreditSteps* steps) {
  // The note must succeed before the account is touched: if it fails, nothing has been written.
  // After a stop between the write and Written(), the account equals `after`, which ResumeRecredit
  // recognises instead of crediting twice.
  if (steps != nullptr) {
    if (common::Outcome noted = steps->BeforeWrite(recordNumber, before, after); noted.Failed()) {
      return noted;
    }
  }
  if (common::Outcome written = WriteAccount(engine, users, recordNumber, after);
      written.Failed()) {
    return written;
  }
  if (steps != nullptr) return steps->Written();
  return {};
}

// Compares the whole record, so a change to a field the re-credit never touches also counts as a
// difference.
bool SameBytes(const common::user::UserRecord& a, const common::user::UserRecord& b) {
  return std::equal(a.bytes().begin(), a.bytes().end(), b.bytes().begin());
}

}  // namespace

std::string FileCountAtZeroLine(std::string_view userName) {
  return "User Account For : " + std::string(userName) +
         " Has A File Count Of 0 - The File Count Stays 0";
}

common::Outcome Recredit(isam::Engine& engine, isam::TableHandle users, common::LockRetry& retry,
                         std::string_view userName, std::uint16_t fileCount, std::int32_t fileSize,
                         double amount, RecreditSteps* steps, std::string* noAccount) {
  const isam::KeyString key = common::user::AccountKey(common::user::ReverseName(userName));
  // Locking comes before the search, so the record number and the bytes read still hold when the
  // record is written back.
  if (common::Outcome locked = LockUsers(engine, users, retry); locked.Failed()) return locked;
  std::int32_t recordNumber = 0;
  const isam::Status found = engine.FindKey(users, common::user::kNameIndex, recordNumber, key);
  if (!found.ok()) {
    std::string message = "Error Searching for " + isam::UnpackKey(key) + " " +
                          std::to_string(isam::CodeNumber(found.code()));
    // Only "not found" is softened; another search error stays fatal even with noAccount given.
    // Success here does not mean a credit was given, so the caller has to look at *noAccount.
    if (noAccount != nullptr && found.errorClass() == isam::ErrorClass::kNotFound) {
      *noAccount = std::move(message);
      return UnlockUsers(engine, users);
    }
    return common::Outcome::FatalError(std::move(message),
                                       common::RepairHintFor(users, found.code()));
  }
  common::user::UserRecord record;
  if (common::Outcome read = ReadAccount(engine, users, recordNumber, &record); read.Failed()) {
    return read;
  }
  // Copied before ApplyRecredit changes `record` in place; the steps need the untouched image.
  const common::user::UserRecord before = record;
  // With fileCount 2 and an account count of 1, the count ends at 0 and the line is logged.
  // Logging precedes the write, so a failed log leaves the account unchanged.
  if (FileCountStopsAtZero(fileCount, before)) {
    if (common::Outcome logged = common::LogLine(FileCountAtZeroLine(userName)); logged.Failed()) {
      return logged;
    }
  }
  ApplyRecredit(fileCount, fileSize, amount, &record);
  if (common::Outcome written =
          WriteAccountNoted(engine, users, recordNumber, before, record, steps);
      written.Failed()) {
    return written;
  }
  return UnlockUsers(engine, users);
}

// *resumed starts as kChangedMeanwhile, so an account matching neither image needs no branch of
// its own.
common::Outcome ResumeRecredit(isam::Engine& engine, isam::TableHandle users,
                               common::LockRetry& retry, std::int32_t recordNumber,
                               const common::user::UserRecord& before,
                               const common::user::UserRecord& after, RecreditSteps* steps,
                               ResumedRecredit* resumed) {
  *resumed = ResumedRecredit::kChangedMeanwhile;
  if (common::Outcome locked = LockUsers(engine, users, retry); locked.Failed()) return locked;
  common::user::UserRecord current;
  if (common::Outcome read = ReadAccount(engine, users, recordNumber, &current); read.Failed()) {
    return read;
  }
  // `after` is tested first: if both images are equal, nothing is written. The steps are not
  // called on this path, so noting the finished write is left to the caller.
  if (SameBytes(current, after)) {
    *resumed = ResumedRecredit::kWrittenBefore;
  } else if (SameBytes(current, before)) {
    if (common::Outcome written =
            WriteAccountNoted(engine, users, recordNumber, current, after, steps);
        written.Failed()) {
      return written;
    }
    *resumed = ResumedRecredit::kWrittenNow;
  }
  // Reached for all three results; a failed unlock is returned even when *resumed already says
  // kWrittenNow.
  return UnlockUsers(engine, users);
}

}  // namespace post
