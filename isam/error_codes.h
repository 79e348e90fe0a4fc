// The engine's failure codes, as OpError reports them, and the classes that callers test. The
// board's programs know these numbers, so they never change; 10171 to 10175 are our own.
#pragma once

#include <cstdint>
#include <iosfwd>

namespace isam {

// [[nodiscard]]: an engine step that drops one drops a failure.
enum class [[nodiscard]] Code : std::int16_t{
    kOk = 0,
    kCreatePathNotFound = 9900,  // creating a file: path not found
    kTooManyOpenFiles = 9901,    // creating or opening a file
    kFileNotFound = 9903,        // opening or deleting a file: file or path not found
    kInvalidHandle = 9904,       // close, seek, size, read, write, flush
    kInvalidAccess = 9908,       // opening a file
    kTooFewPageBuffers = 10000,  // InitIsam: fewer than 8 page buffers
    kAddRecordUndone = 10001,    // AddRecord failed in save mode; the change log was replayed
    // DeleteRecord or DeleteVarRecord failed in save mode; the change log was replayed.
    kDeleteRecordUndone = 10002,
    kAddKeyUndone = 10003,     // AddKey failed in save mode; the change log was replayed
    kDeleteKeyUndone = 10004,  // DeleteKey failed in save mode; the change log was replayed
    // OpenTable: the data file's dirty flag is set, or the index file did not open.
    kTableDirtyOrIndexOpen = 10010,
    kRecordTooShort = 10020,       // CreateTable: record length below 21
    kNoDescriptorMemory = 10030,   // no memory for the index descriptors
    kTooManyKeys = 10050,          // CreateTable: more than 10 keys
    kBadKeyLength = 10055,         // CreateTable: a key length outside 1..30
    kHeaderTooManyKeys = 10060,    // OpenTable: the data header gives more than 10 keys
    kShortRead = 10070,            // a read returned fewer bytes than asked
    kShortWrite = 10075,           // a write wrote fewer bytes than asked
    kNotInOpenList = 10080,        // CloseTable: the handle is not in the open-table list
    kNoTableMemoryCreate = 10090,  // CreateTable: no memory for the table block
    kNoTableMemoryOpen = 10100,    // OpenTable: no memory for the table block or its list entry
    kDriveNotReady = 10110,        // a drive-not-ready critical error
    kPageSizeKeyLength = 10120,    // OpenTable: a page size gives a key length outside 1..30
    kPageSizeNoKeyLength = 10121,  // OpenTable: a page size fits no key length
    kKeyTooLong = 10125,  // AddKey, DeleteKey: the key is longer than the index's key length
    kRecordZero = 10130,  // PutRecord: record number 0
    // Any other DOS failure; also a refused lock where the sharing protocol says so.
    kDosFailure = 10140,
    kCannotFlush = 10150,   // a file cannot be flushed and may not be reopened
    kCloseFailed = 10160,   // CloseTable: closing a file failed
    kBadKeyNumber = 10164,  // a key number outside 1..key count
    kBadFreeChain = 10170,  // a free-chain head or link out of range
    // Our own: an index page with an item count outside 1..62, a key length byte above the
    // index's key length or a child page outside the index, or a tree deeper than 8 levels
    // (which is how a cycle shows).
    kCorruptIndexPage = 10171,
    // Our own: a data or index header that cannot describe its files (record length below 21,
    // negative counts, more pages or records in use than the file holds room for).
    kCorruptHeader = 10172,
    // Our own: AddVarRecord without a work buffer of at least the record length.
    kNoVarBuffer = 10173,
    // Our own: a variable-length record whose continuation chain leaves the records in use, runs
    // through a free record or a record met before, or names a record that is no continuation
    // record (or one whose byte count is larger than a record holds).
    kBadContinuationChain = 10174,
    // Our own: DeleteRecord in save mode of a record whose first four bytes read as -2, the
    // change log's "no link": the log could not put them back, so the record is not deleted.
    kRecordNotLoggable = 10175,
    kReplayFailed = 10180,    // replaying the change log failed
    kKeyNotFound = 10200,     // FindKey: key not found
    kNoKeyAtOrAfter = 10210,  // SearchKey: no key at or after the given key
    kEntryNotFound = 10220,   // DeleteKey: the entry is not in the index
    kDuplicateEntry = 10230,  // AddKey: the entry is already in the index
    // DeleteRecord: the record number lies outside the records in use or is on the free chain.
    kRecordNotInUse = 10250,
    kNetworkStartFailed = 10310,  // InitIsam: the network layer failed to start
    kNetworkStopFailed = 10315,   // ExitIsam: the network layer failed to shut down
    kCloseUnlockFailed = 10322,   // CloseTable: releasing the table's lock failed
    kLockFailed = 10330,          // locking the gate byte or the station area failed
    kReleaseFailed = 10340,       // releasing the write lock or a read lock failed
    kReleaseReadFailed = 10341,   // releasing a temporary read lock or a record's region failed
    kReleaseGateFailed = 10342,   // OpenTable: releasing the gate byte failed
    // OpenTable: another station holds the gate (it is opening or repairing the table); also any
    // 10140 of a shared open while a network is active.
    kOpenGateFailed = 10355,
    kNoNetworkMemory = 10356,      // OpenTable: no memory for the network block
    kNetworkedDosFailure = 10397,  // 10140 during an operation on a read-only or shared table
    kNotWriteLocked = 10398,       // a write on a shared table that is not write-locked
    kReadLockFailed = 10399,       // taking the temporary read lock failed
    kReplayOnReadOnly = 10430,     // the change log would have to be replayed on a read-only table
    // OpenTable read-only: the DIA file holds a change log, or is wanted but missing or new.
    kReadOnlyNeedsDia = 10440,
    kInvalidTable = 10445,        // an invalid table handle
    kAlreadyInitialised = 10450,  // InitIsam called twice
    kNotInitialised = 10455,      // engine not initialised
    // Classified by the board's engine but raised by no operation of this one: named by class.
    kRetryLater10305 = 10305,
    kRetryLater10332 = 10332,
    kRetryLater10335 = 10335,
    kNotFound10410 = 10410,
};

// What a caller does about a failure.
enum class ErrorClass : std::uint16_t {
  kNone = 0,        // no failure
  kNotFound = 1,    // 9900, 9903, 10200..10299, 10410
  kRetryLater = 2,  // another station holds a lock: try again later
  kUndone = 3,      // an interrupted change was undone from the change log (10001..10009)
  kOther = 4,
};

ErrorClass ClassOf(Code code);

// The published number (OpError as the board's programs show it).
constexpr int CodeNumber(Code code) { return static_cast<int>(code); }
constexpr int ClassNumber(ErrorClass errorClass) { return static_cast<int>(errorClass); }

// Write the numbers (for test failures and diagnostics).
std::ostream& operator<<(std::ostream& out, Code code);
std::ostream& operator<<(std::ostream& out, ErrorClass errorClass);

}  // namespace isam
