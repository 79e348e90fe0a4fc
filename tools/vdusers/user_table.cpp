/*
 * Carries each operation on the user database to the isam engine and turns the engine's status
 * into an Outcome. Open starts the engine and opens the table, and the other operations need the
 * handle it leaves. Open, Lock, Find and ReadAll repeat a refused call through ToolRetry, whose
 * stop is returned before the status is looked at; the changing calls and Unlock are tried once
 * and count on the lock being held. Accounts are tied to their records by AccountKey, so
 * searching, adding and removing must build the same key.
 */
#include "tools/vdusers/user_table.h"

#include <algorithm>

#include "common/lock_retry.h"
#include "host/file.h"
#include "host/runtime.h"
#include "host/stop.h"
#include "isam/keys.h"
#include "isam/table_creation.h"
#include "isam/table_names.h"

namespace vdusers {
namespace {

// Reading takes the board's read locks as one more station of a DOS network, as `vdisam list`
// does: a read-only open writes nothing, so its station number is not seen by the others.
constexpr std::uint8_t kDosSharingNetwork = 2;
constexpr std::uint16_t kReadingStation = 1;
constexpr int kPageBuffers = 16;

// The door's rule for a refused lock, without its fatal end: 500 ms between tries, and the
// 51st refusal in a row is the outcome. A stop request ends the wait, and the run, there: the
// stop is handed up as the rule's GaveUp. The notice, when there is one, tells whoever watches
// that the command waits.
class ToolRetry : public common::RetryRule {
 public:
  explicit ToolRetry(std::string notice = {}) : notice_(std::move(notice)) {}
  bool Retry(const isam::Status& outcome) override {
    // One rule object can serve several calls, as in Find and ReadAll, so an earlier result must
    // not show through GaveUp.
    stopped_ = {};
    // The count is tested before it is raised: the first refusal finds 0 and waits, the 50th finds
    // 49 and waits, the 51st finds 50 and gives up.
    if (outcome.errorClass() != isam::ErrorClass::kRetryLater ||
        refusals_ >= common::kMostLockRetries) {
      // Starting again from zero gives the next call made with this rule its full number of tries.
      refusals_ = 0;
      return false;
    }
    if (!notice_.empty()) host::WriteStandardOutputLine(notice_);
    // Emptied after the first wait, so one rule prints its notice at most once however many
    // refusals follow.
    notice_.clear();
    ++refusals_;
    static_cast<void>(host::WaitUnlessStopRequested(common::kLockRetryWaitMilliseconds));
    stopped_ = common::StopIfRequested();
    return !stopped_.Failed();
  }
  Outcome GaveUp() const override { return stopped_; }

 private:
  std::string notice_;
  int refusals_ = 0;
  Outcome stopped_;
};

// Shown by the commands that change an account, whose output is for people.
constexpr char kWaitNotice[] =
    "vdusers: another node holds the user database; waiting for its lock";

// A record is an account while its link field is 0. ReadAll needs this test because it walks
// record numbers, not keys, and so also meets records that hold no account.
bool IsLive(const common::user::UserRecord& record) {
  return host::GetLong(record.bytes(), common::user::kRecordLinkOffset) == 0;
}

}  // namespace

UserTable::UserTable(const Board& board)
    : board_(board),
      name_(board.userTable),
      repair_{"vdusers", "the user database", board.userTable} {}

UserTable::~UserTable() { Close(); }

// The table is closed before the engine that serves it. Both steps are guarded, so this also works
// after an Open that ended early, for instance with the engine started but no table opened. The
// results are dropped because the destructor has nobody to hand them to.
void UserTable::Close() {
  if (!handle_.IsNil()) static_cast<void>(engine_.CloseTable(handle_));
  if (engine_.Initialised()) static_cast<void>(engine_.ExitIsam());
}

// The words in `what` go between "cannot" and "the door's user database", so "add the key to"
// reads as a whole sentence. A repair hint, when the code has one, follows on a line of its own.
Outcome UserTable::EngineFailure(const std::string& what, const isam::Status& status) const {
  const isam::Code code = status.code();
  std::string message = "vdusers: cannot " + what + " the door's user database " + name_ +
                        ": engine code " + std::to_string(isam::CodeNumber(code));
  if (status.errorClass() == isam::ErrorClass::kRetryLater) {
    message += " (another node kept it locked)";
  }
  const std::string hint = common::RepairHint(repair_, code);
  if (!hint.empty()) message += "\n" + hint;
  return Failed(message);
}

Outcome UserTable::Open(TableUse use) {
  const bool reading = use == TableUse::kRead;
  const std::string dataFile = isam::FileNamesOf(name_).data;
  // Tested before the engine starts, so that a missing table is a refusal with advice and not an
  // engine failure. kCreate passes by, as it makes the table below.
  if (use != TableUse::kCreate && !host::FileExists(dataFile)) {
    return Refused("vdusers: the door's user database " + name_ +
                   " does not exist yet (`vdusers add NAME` creates it)");
  }
  const std::uint16_t station = reading ? kReadingStation : board_.nodeNumber;
  const std::uint8_t network = reading ? kDosSharingNetwork : board_.networkType;
  const std::int32_t keepFree = isam::KeepFreeForPageCount(engine_, kPageBuffers);
  engine_.SetStationNumber(station);  // before the start and again after it
  static_cast<void>(engine_.InitIsam(network, keepFree, 0));
  engine_.SetStationNumber(station);
  if (!engine_.OpOk()) return EngineFailure("use", isam::Status(engine_.OpError()));

  // A table that is already there is left as it is, so kCreate on an existing database simply goes
  // on to open it.
  if (use == TableUse::kCreate) {
    const common::TableDefinition definition = common::user::UserTableDefinition();
    const isam::TableCreation created = isam::CreateTableUnlessPresent(
        engine_, name_, definition.recordLength, definition.keyCount, definition.keys);
    if (!created.status.ok()) return EngineFailure("create", created.status);
  }
  isam::OpenOptions options;
  options.readOnly = reading;
  // Read, a table with a DIA file is in use by the board's nodes and is read under their locks;
  // changed, it is shared as VDPOST shares it.
  options.shared =
      reading ? host::FileExists(isam::FileNamesOf(name_).dia) : board_.networkType != 0;
  // The notice goes to standard output, where a reading command puts its result, so a reader waits
  // silently.
  ToolRetry retry(reading ? "" : kWaitNotice);
  isam::Status opened;
  if (Outcome stopped = common::Repeat(
          retry, [&] { return engine_.OpenTable(handle_, name_, options); }, &opened);
      stopped.Failed()) {
    return stopped;
  }
  if (!opened.ok()) return EngineFailure("open", opened);
  // GetRecord and PutRecord are given a bare pointer into a UserRecord and no length, so the
  // table's records must have exactly the size of that buffer. The table stays open after this
  // failure until Close.
  if (engine_.RecordLength(handle_) != static_cast<std::int32_t>(common::user::kRecordLength)) {
    return Failed("vdusers: " + name_ + " is no user database: its records are " +
                  std::to_string(engine_.RecordLength(handle_)) + " bytes long, not " +
                  std::to_string(common::user::kRecordLength));
  }
  return Outcome::Done();
}

// Take the lock before Find when a change is to follow: the record number and contents found
// earlier could be out of date by the time of the write.
Outcome UserTable::Lock() {
  ToolRetry retry(kWaitNotice);
  isam::Status locked;
  if (Outcome stopped = common::Repeat(
          retry, [&] { return engine_.LockTable(handle_); }, &locked);
      stopped.Failed()) {
    return stopped;
  }
  if (!locked.ok()) return EngineFailure("lock", locked);
  return Outcome::Done();
}

// A failure here must reach the user, since the changes are written back at this point and may not
// have arrived.
Outcome UserTable::Unlock() {
  const isam::Status unlocked = engine_.UnlockTable(handle_);
  if (!unlocked.ok()) return EngineFailure("unlock", unlocked);
  return Outcome::Done();
}

Outcome UserTable::Find(const std::string& firstNameFirst, bool* found, std::int32_t* recordNumber,
                        common::user::UserRecord* record) {
  // The key is built from the reversed name, while Add builds it from the record's UserName as it
  // stands. The two meet only if the record stores its name in the reversed order.
  const isam::KeyString key = common::user::AccountKey(common::user::ReverseName(firstNameFirst));
  ToolRetry retry;
  isam::Status search;
  if (Outcome stopped = common::Repeat(
          retry,
          [&] { return engine_.FindKey(handle_, common::user::kNameIndex, *recordNumber, key); },
          &search);
      stopped.Failed()) {
    return stopped;
  }
  *found = search.ok();
  if (!search.ok()) {
    // No such key is an answer, not a failure: *found is false, the outcome is done and *record is
    // left untouched.
    if (search.errorClass() == isam::ErrorClass::kNotFound) return Outcome::Done();
    return EngineFailure("search", search);
  }
  // *found is already true here, so a caller must check the outcome before using *record.
  isam::Status read;
  if (Outcome stopped = common::Repeat(
          retry,
          [&] { return engine_.GetRecord(handle_, *recordNumber, record->bytes().data(), false); },
          &read);
      stopped.Failed()) {
    return stopped;
  }
  if (!read.ok()) return EngineFailure("read", read);
  return Outcome::Done();
}

// Only the record is replaced, not its key, so the user name in it must still give the key it was
// added under.
Outcome UserTable::Write(std::int32_t recordNumber, const common::user::UserRecord& record) {
  const isam::Status written =
      engine_.PutRecord(handle_, recordNumber, record.bytes().data(), /*noLockCheck=*/false);
  if (!written.ok()) return EngineFailure("change", written);
  return Outcome::Done();
}

Outcome UserTable::Add(const common::user::UserRecord& record) {
  std::int32_t recordNumber = 0;
  // The engine assigns the record number in this call, and the key needs that number, so the
  // record has to come first.
  const isam::Status added = engine_.AddRecord(handle_, recordNumber, record.bytes().data());
  if (!added.ok()) return EngineFailure("add to", added);
  const isam::Status keyed = engine_.AddKey(handle_, common::user::kNameIndex, recordNumber,
                                            common::user::AccountKey(record.UserName()));
  if (!keyed.ok()) return EngineFailure("add the key to", keyed);
  return Outcome::Done();
}

// recordNumber must be the one Find gave for the same name, because the key is deleted as a pair
// of name and number.
Outcome UserTable::Remove(const std::string& firstNameFirst, std::int32_t recordNumber) {
  const isam::KeyString key = common::user::AccountKey(common::user::ReverseName(firstNameFirst));
  const isam::Status unkeyed =
      engine_.DeleteKey(handle_, common::user::kNameIndex, recordNumber, key);
  if (!unkeyed.ok()) return EngineFailure("remove the key from", unkeyed);
  const isam::Status deleted = engine_.DeleteRecord(handle_, recordNumber);
  if (!deleted.ok()) return EngineFailure("remove the record from", deleted);
  return Outcome::Done();
}

Outcome UserTable::ReadAll(std::vector<common::user::UserRecord>* records) {
  ToolRetry retry;
  // Read once, so records added beyond this number during the walk are not listed. An empty table
  // gives 0 and an empty list.
  const std::int32_t highest = engine_.HighestRecordNumber(handle_);
  struct Keyed {
    isam::KeyString key;
    common::user::UserRecord record;
  };
  std::vector<Keyed> accounts;
  for (std::int32_t number = 1; number <= highest; ++number) {
    common::user::UserRecord record;
    isam::Status read;
    if (Outcome stopped = common::Repeat(
            retry, [&] { return engine_.GetRecord(handle_, number, record.bytes().data(), false); },
            &read);
        stopped.Failed()) {
      return stopped;
    }
    if (!read.ok()) return EngineFailure("read", read);
    if (IsLive(record)) accounts.push_back({common::user::AccountKey(record.UserName()), record});
  }
  // Records come in number order and the sort is stable, so accounts with equal keys stay in the
  // order of their record numbers.
  std::stable_sort(accounts.begin(), accounts.end(), [](const Keyed& a, const Keyed& b) {
    return isam::CompareKeys(a.key, b.key) < 0;
  });
  // The caller's list is replaced only after every record was read; a stop or a failed read leaves
  // it as it was.
  records->clear();
  for (const Keyed& account : accounts) records->push_back(account.record);
  return Outcome::Done();
}

}  // namespace vdusers
