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

// Clears the screen, shows "Error" and the message with the code on row 20, waits two seconds,
// closes every table and ends the run; a repair hint, when given, is the last line on standard
// error.
[[noreturn]] void WildcatError(isam::Engine& engine, isam::Code code, std::string_view message,
                               std::string_view repairHint = {});

// What a caller learns while a file record is added, to keep its own records in step with the
// table. Both are called under the FILE lock.
class PostingSteps {
 public:
  virtual ~PostingSteps() = default;
  // The record (its name upper-cased) is about to be added, as record expectedRecordNumber.
  virtual void BeforeAdd(std::int32_t expectedRecordNumber,
                         const common::wildcat::FileRecord& record) = 0;
  // The record is in the table; its keys follow.
  virtual void Added(std::int32_t recordNumber) = 0;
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
  void Open(const common::MakewildRecord& makewild);

  // Whether index 1 holds the name.
  bool FileExists(std::string_view fileName);

  // Adds the record and its keys under the FILE lock; false when a record of that name is
  // already there. The file name is upper-cased in the record.
  bool AddFileRecord(common::wildcat::FileRecord& record, PostingSteps* steps = nullptr);

  // Takes up a posting cut short, under the FILE lock: finds its record by the record number
  // (0 when it never reached the caller: then the number the record was expected to get is
  // tried), which isOurs must recognise, adds the keys the record still lacks and leaves the
  // record in *stored. A record found only by its expected number is handed to steps->Added.
  // When the name is not listed, a record that isOurs recognises once its name is the file's
  // (the posting's record, renamed since) is kRenamed, in *stored; anything else kNeverAdded.
  using RecordTest = std::function<bool(const common::wildcat::FileRecord& record)>;
  ResumedPosting ResumeFileRecord(std::int32_t recordNumber, std::int32_t expectedRecordNumber,
                                  std::string_view fileName, const RecordTest& isOurs,
                                  PostingSteps* steps, common::wildcat::FileRecord* stored);

  bool LockResource();
  // Ends the run through WildcatError when the release fails.
  void UnlockResource();

  // Closes the table (its changes are written back); a failure ends the run through
  // WildcatError.
  void Close();

  isam::TableHandle Handle() const { return handle_; }
  // The retry rule of this table, also used for reads of the door's file catalogue.
  WildcatRetry& Retry() { return retry_; }

 private:
  void AddKeyOrFail(int keyNumber, std::int32_t recordNumber, const isam::KeyString& key);
  // Keys 1 to 6 of the record. Resuming, the entries the record already has are passed over.
  void AddKeys(std::int32_t recordNumber, const common::wildcat::FileRecord& record, bool resuming);
  // Reads a live record (one in use, not on the free chain) into *record.
  bool ReadLiveRecord(std::int32_t recordNumber, common::wildcat::FileRecord* record);

  isam::Engine& engine_;
  isam::TableHandle handle_ = nullptr;
  bool fileLockHeld_ = false;
  WildcatRetry retry_;
};

}  // namespace post
