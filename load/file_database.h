// VDLOAD's side of the VD file database: creating or opening the table, the name test, storing
// entries with all their keys under the table's write lock (up to kEntriesPerHold of them, or
// kMillisecondsPerHold, under one hold), and repeating engine calls that a lock held by another
// node refused.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/lock_retry.h"
#include "common/vd_file_record.h"
#include "isam/engine.h"
#include "load/list_import.h"

namespace load {

// One hold of the write lock stores at most this many entries, and ends once it has lasted this
// long: an unlock writes every changed page back, and consecutive entries share many of them.
// Eight nodes taking turns wait for one another's holds; kept short, those waits stay well
// inside the engine's time for a write lock even on a loaded machine.
inline constexpr int kEntriesPerHold = 64;
inline constexpr std::int64_t kMillisecondsPerHold = 10;

// Opens the table named by the configuration (creating it first when its data file is missing),
// repeating an open that another node's lock refuses by the door's rule; every failure is fatal.
// net asks for shared use on the board's network.
common::Outcome OpenFileDatabase(isam::Engine* engine, std::string_view tableName, bool net,
                                 isam::TableHandle* table);

// Opens the table only to look at it (common::OpenTableToRead): nothing is created, written or
// locked; the nil handle when its data file is missing. Failures are fatal as above.
common::Outcome OpenFileDatabaseToRead(isam::Engine* engine, std::string_view tableName, bool net,
                                       isam::TableHandle* table);

class VdFileDatabase : public FileCatalogue {
 public:
  VdFileDatabase(isam::Engine* engine, isam::TableHandle table);

  // FindFileName: *contained is true when a record with that name key is stored. Asked under
  // the write lock, which stays held for the entry that follows. Only a refused lock is
  // retried; any other failure, "not found" included, answers false.
  common::Outcome Contains(std::string_view fileName, bool* contained) override;
  // The lookup behind Contains, with the engine's status in *found: ok when the name is stored.
  common::Outcome Find(std::string_view fileName, isam::Status* found);
  // AddFileEntry: done once the record is stored (*stored true) or found stored by another node
  // meanwhile (false); a failing step is fatal.
  common::Outcome Add(const common::VdFileRecord& record, bool* stored) override;
  // Ends the hold of the write lock, if one is held: the entries stored under it reach the
  // files and other nodes. Called at the end of the list and before a stop is taken.
  common::Outcome Release() override;
  // Whether the write lock is held now (between entries of one hold).
  bool Holding() const { return holding_; }

  // After an engine call, with its outcome: true when it failed on a lock and is to be repeated
  // (common::LockRetry: 500 ms apart, the 51st refusal in a row gives up).
  bool RetryAfterLock(const isam::Status& outcome) { return lockRetry_.Retry(outcome); }
  std::uint8_t LockFailures() const { return lockRetry_.FailureCount(); }
  // The line naming the repair of the table when the code means that it is damaged, else empty.
  std::string RepairHint(isam::Code code) const;
  // Entries this run stored (not those found stored already).
  std::uint32_t StoredCount() const { return storedCount_; }

 private:
  common::Outcome Unlock();
  // Takes the write lock for a hold unless one is held.
  common::Outcome BeginHold();
  // After an entry: ends the hold once it has its count or its time, or a stop is requested.
  common::Outcome EndHoldIfDue();

  isam::Engine* engine_;
  isam::TableHandle table_;
  common::LockRetry lockRetry_;
  std::uint32_t storedCount_ = 0;
  bool holding_ = false;
  int entriesThisHold_ = 0;
  std::int64_t holdStartedAt_ = 0;  // monotonic milliseconds
};

}  // namespace load
