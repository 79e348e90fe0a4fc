#include "post/recredit.h"

#include <string>

#include "common/reporting.h"
#include "isam/keys.h"
#include "post/recredit_amount.h"
#include "post/vd_user_record.h"

namespace post {

void Recredit(isam::Engine& engine, isam::TableHandle users, VdRetry& retry,
              std::string_view userName, std::uint16_t fileCount, std::int32_t fileSize,
              double amount) {
  const isam::KeyString key = isam::PackKey(user::UserKeyText(userName), user::kKeyLength);
  Repeat(retry, [&] { engine.LockTable(users); });
  std::int32_t recordNumber = 0;
  engine.FindKey(users, user::kNameIndex, recordNumber, key);
  if (!engine.OpOk()) {
    common::FatalError("Error Searching for " + isam::UnpackKey(key) + " " +
                       std::to_string(engine.OpError()));
  }
  user::UserRecord record;
  engine.GetRecord(users, recordNumber, record.bytes().data(), /*noReadLock=*/false);
  if (!engine.OpOk()) {
    common::FatalError("Couldnt get users Record " + std::to_string(engine.OpError()));
  }
  ApplyRecredit(fileCount, fileSize, amount, &record);
  engine.PutRecord(users, recordNumber, record.bytes().data(), /*noLockCheck=*/false);
  if (!engine.OpOk()) {
    common::FatalError("Couldnt Update " + record.UserName() + " Record " +
                       std::to_string(engine.OpError()));
  }
  // A shared table's release writes its changes back and tells the other nodes; when it fails
  // the account may not be as the run reports it.
  engine.UnlockTable(users);
  if (!engine.OpOk()) {
    common::FatalError("Could Not Unlock the Database " + std::to_string(engine.OpError()));
  }
}

}  // namespace post
