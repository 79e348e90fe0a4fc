// VDPOST's access to the board's file database ALLFILES, which the board and its other nodes
// use at the same time: opening or creating it, its write lock (the resource FILE), the
// duplicate test and the adding of a file record with its six keys. Its errors are shown on the
// screen only, never written to VD.ERR or VD.LOG.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "common/table_definition.h"
#include "common/wildcat_config.h"
#include "common/wildcat_file_record.h"
#include "isam/engine.h"
#include "post/wildcat_retry.h"

namespace post {

inline constexpr int kWildcatErrorRow = 20;
inline constexpr std::uint32_t kWildcatErrorWaitMilliseconds = 2000;

// Clears the screen, shows "Error" and the message with the code on row 20, waits two seconds
// and closes every table: the failure that ends the run, shown already (exit code 2), with the
// repair hint, when given, as the last line on standard error.
common::Outcome WildcatError(isam::Engine& engine, isam::Code code, std::string_view message,
                             std::string_view repairHint = {});

// What a caller learns while a file record is added, to keep its own records in step with the
// table. Both are called under the FILE lock.
class PostingSteps {
 public:
  virtual ~PostingSteps() = default;
  // The record (its name upper-cased) is about to be added, as record expectedRecordNumber.
  virtual common::Outcome BeforeAdd(std::int32_t expectedRecordNumber,
                                    const common::wildcat::FileRecord& record) = 0;
  // The record is in the table; its keys follow.
  virtual common::Outcome Added(std::int32_t recordNumber) = 0;
};

// How a posting that a run was cut short in is taken up again.
enum class ResumedPosting {
  kCompleted,        // the posting's record is in the table with all its keys
  kNeverAdded,       // the table holds nothing of the posting
  kListedByAnother,  // another record of that name is listed
  kRenamed,          // the record the posting added is there under another name
};

class WildcatDatabase {
 public:
  explicit WildcatDatabase(isam::Engine& engine);

  // The file database directory from MAKEWILD.DAT followed directly by "ALLFILES".
  static std::string TableName(const common::MakewildRecord& makewild);

  // The arguments of CreateTable: 297-byte physical records and the six keys.
  static common::TableDefinition Definition();

  // Creates the table when its data file is missing, then opens it: shared when the network
  // type is nonzero, in save mode when the file database mode is 2.
  common::Outcome Open(const common::MakewildRecord& makewild);

  // *listed: whether index 1 holds the name.
  common::Outcome FileExists(std::string_view fileName, bool* listed);

  // Adds the record and its keys under the FILE lock; *added is false when a record of that name
  // is already there. The file name is upper-cased in the record.
  common::Outcome AddFileRecord(common::wildcat::FileRecord& record, bool* added,
                                PostingSteps* steps = nullptr);

  // Takes up a posting cut short, under the FILE lock: finds its record by the record number
  // (0 when it never reached the caller: then the number the record was expected to get is
  // tried), which isOurs must recognise, adds the keys the record still lacks and leaves the
  // record in *stored. A record found only by its expected number is handed to steps->Added.
  // When the name is not listed, a record that isOurs recognises once its name is the file's
  // (the posting's record, renamed since) is kRenamed, in *stored; anything else kNeverAdded.
  using RecordTest = std::function<bool(const common::wildcat::FileRecord& record)>;
  common::Outcome ResumeFileRecord(std::int32_t recordNumber, std::int32_t expectedRecordNumber,
                                   std::string_view fileName, const RecordTest& isOurs,
                                   PostingSteps* steps, common::wildcat::FileRecord* stored,
                                   ResumedPosting* resumed);

  // Takes the FILE lock unless it is held; *taken tells whether this call took it.
  common::Outcome LockResource(bool* taken);
  // A release that fails is the WildcatError failure.
  common::Outcome UnlockResource();

  // Closes the table (its changes are written back); a failure is the WildcatError failure.
  common::Outcome Close();

  isam::TableHandle Handle() const { return handle_; }
  // The retry rule of this table, also used for reads of the door's file catalogue.
  WildcatRetry& Retry() { return retry_; }

 private:
  common::Outcome AddKey(int keyNumber, std::int32_t recordNumber, const isam::KeyString& key);
  // Keys 1 to 6 of the record. Resuming, the entries the record already has are passed over.
  common::Outcome AddKeys(std::int32_t recordNumber, const common::wildcat::FileRecord& record,
                          bool resuming);
  // Reads a live record (one in use, not on the free chain) into *record; *live tells whether
  // it is one.
  common::Outcome ReadLiveRecord(std::int32_t recordNumber, common::wildcat::FileRecord* record,
                                 bool* live);

  isam::Engine& engine_;
  isam::TableHandle handle_ = nullptr;
  bool fileLockHeld_ = false;
  WildcatRetry retry_;
};

}  // namespace post
