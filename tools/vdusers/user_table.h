// The door's user database as vdusers uses it: opened through the engine as one more station of
// the board (read-only for reading and for a dry run, which write nothing), each change made
// under the table's write lock with the door's retry rule, and closed on every way out,
// a stop included. Accounts are found by the key VDPOST finds them by.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/repair_hint.h"
#include "common/vd_user_record.h"
#include "isam/engine.h"
#include "tools/vdusers/board.h"
#include "tools/vdusers/outcome.h"

namespace vdusers {

enum class TableUse {
  kRead,    // read-only; a missing table is kMissing
  kChange,  // read/write, shared on the board's network
  kCreate,  // kChange, the table created first when it is missing
};

class UserTable {
 public:
  explicit UserTable(const Board& board);
  ~UserTable();
  UserTable(const UserTable&) = delete;
  UserTable& operator=(const UserTable&) = delete;

  // kRefused when the table does not exist (except for kCreate).
  Outcome Open(TableUse use);
  bool IsOpen() const { return !handle_.IsNil(); }

  // The write lock, taken with the door's retry rule (a stop request ends the wait, and the
  // run, before anything was changed). Unlock writes the changes back and tells the other nodes.
  Outcome Lock();
  Outcome Unlock();

  // The account of a name given first name first, as DOWNLOAD.DAT gives it. *found tells
  // whether there is one; the outcome is a failure only when the table could not be searched.
  Outcome Find(const std::string& firstNameFirst, bool* found, std::int32_t* recordNumber,
               common::user::UserRecord* record);
  Outcome Write(std::int32_t recordNumber, const common::user::UserRecord& record);
  // The record, then its key: AccountKey of the user name it holds.
  Outcome Add(const common::user::UserRecord& record);

  // The account's key, then its record (a run killed in between leaves a record that no key
  // finds, which `vdisam check` reports and `vdisam rebuild` keys again).
  Outcome Remove(const std::string& firstNameFirst, std::int32_t recordNumber);

  // Every account, in the order of their keys.
  Outcome ReadAll(std::vector<common::user::UserRecord>* records);

  const std::string& Name() const { return name_; }

  // Closes the table (its lock released) and stops the engine; the destructor does it too.
  void Close();

 private:
  Outcome EngineFailure(const std::string& what, const isam::Status& status) const;

  Board board_;
  std::string name_;
  common::TableForRepair repair_;
  isam::Engine engine_;
  isam::TableHandle handle_;
};

}  // namespace vdusers
