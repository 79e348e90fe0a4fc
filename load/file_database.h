// VDLOAD's side of the VD file database: creating or opening the table, the name test, storing
// one entry with all its keys under the table's write lock, and repeating engine calls that a
// lock held by another node refused.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/lock_retry.h"
#include "common/vd_file_record.h"
#include "isam/engine.h"
#include "load/list_import.h"

namespace load {

// Opens the table named by the configuration (creating it first when its data file is missing),
// repeating an open that another node's lock refuses by the door's rule; every failure is fatal.
// net asks for shared use on the board's network.
isam::TableHandle OpenFileDatabase(isam::Engine* engine, std::string_view tableName, bool net);

// Opens the table only to look at it (common::OpenTableToRead): nothing is created, written or
// locked; the nil handle when its data file is missing. Failures end the run as above.
isam::TableHandle OpenFileDatabaseToRead(isam::Engine* engine, std::string_view tableName,
                                         bool net);

class VdFileDatabase : public FileCatalogue {
 public:
  VdFileDatabase(isam::Engine* engine, isam::TableHandle table);

  // FindFileName: true when a record with that name key is stored. Only a refused lock is
  // retried; any other failure, "not found" included, answers false.
  bool Contains(std::string_view fileName) override;
  // The lookup behind Contains, with its outcome: ok when the name is stored.
  [[nodiscard]] isam::Status Find(std::string_view fileName);
  // AddFileEntry: returns once the record is stored (true) or found stored by another node
  // meanwhile (false).
  [[nodiscard]] bool Add(const common::VdFileRecord& record) override;

  // After an engine call, with its outcome: true when it failed on a lock and is to be repeated
  // (common::LockRetry: 500 ms apart, the 51st refusal in a row ends the run).
  bool RetryAfterLock(const isam::Status& outcome) { return lockRetry_.Retry(outcome); }
  std::uint8_t LockFailures() const { return lockRetry_.FailureCount(); }
  // The line naming the repair of the table when the code means that it is damaged, else empty.
  std::string RepairHint(isam::Code code) const;
  // Entries this run stored (not those found stored already).
  std::uint32_t StoredCount() const { return storedCount_; }

 private:
  void Unlock();

  isam::Engine* engine_;
  isam::TableHandle table_;
  common::LockRetry lockRetry_;
  std::uint32_t storedCount_ = 0;
};

}  // namespace load
