// Giving a user back the cost of a requested file that did not arrive: the account in the door's
// user database is found by the reversed name and changed under the table's write lock, so that
// a change made by another node at the same time is never overwritten.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/lock_retry.h"
#include "common/outcome.h"
#include "common/vd_user_record.h"
#include "isam/engine.h"

namespace post {

// What a caller learns while a re-credit runs, to keep its own records in step with the account.
// Both are called under the table's write lock.
class RecreditSteps {
 public:
  virtual ~RecreditSteps() = default;
  // The account as read and as it is about to be written, before the write.
  virtual common::Outcome BeforeWrite(std::int32_t recordNumber,
                                      const common::user::UserRecord& before,
                                      const common::user::UserRecord& after) = 0;
  // The account is written.
  virtual common::Outcome Written() = 0;
};

// Every failure is a fatal error. An account whose file count is below the count given keeps a
// count of 0 (ApplyRecredit), and VD.LOG gets FileCountAtZeroLine.
// With noAccount given, a user without an account is no failure: the lock is released, nothing is
// changed, and *noAccount gets the message the failure would have had ("Error Searching for ...").
common::Outcome Recredit(isam::Engine& engine, isam::TableHandle users, common::LockRetry& retry,
                         std::string_view userName, std::uint16_t fileCount, std::int32_t fileSize,
                         double amount, RecreditSteps* steps = nullptr,
                         std::string* noAccount = nullptr);

std::string FileCountAtZeroLine(std::string_view userName);

// The end of a re-credit whose account image was recorded before a run was cut short.
enum class ResumedRecredit {
  kWrittenBefore,     // the account is as it was to be written
  kWrittenNow,        // the account was still as read, and is now written
  kChangedMeanwhile,  // neither: someone else changed it, and it is left alone
};

// Compares the account (record recordNumber) under the write lock with the two images and writes
// `after` only when it still equals `before`. Failures are fatal errors, with the messages of
// Recredit.
common::Outcome ResumeRecredit(isam::Engine& engine, isam::TableHandle users,
                               common::LockRetry& retry, std::int32_t recordNumber,
                               const common::user::UserRecord& before,
                               const common::user::UserRecord& after, RecreditSteps* steps,
                               ResumedRecredit* resumed);

}  // namespace post
