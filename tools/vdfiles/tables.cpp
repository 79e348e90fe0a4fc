/*
 * Opens the board's file database and the door's catalogue through one table engine and reads
 * whole entries from them. Open starts the engine when first needed, checks the table's files and
 * layout and stores the handle that the reading, lookup and locking methods use; Close ends both.
 * Opening, record reads, lookups and locking run through Repeat, while RunRetry decides how often
 * a locked call is tried again, and failures come back as a Problem with the text to print. A
 * board entry may span several physical records, which ReadChain joins.
 */
#include "tools/vdfiles/tables.h"

#include "common/repair_hint.h"
#include "common/table_open.h"
#include "common/vd_file_record.h"
#include "common/wildcat_file_record.h"
#include "host/byte_fields.h"
#include "host/file.h"
#include "host/stop.h"
#include "isam/table_check.h"
#include "isam/table_creation.h"
#include "isam/table_names.h"

namespace vdfiles {
namespace {

namespace wildcat = common::wildcat;

// The board's physical records: a head holds the first bytes of the logical record, a
// continuation record (marker 1) the next section; both end with the bytes they hold and the
// link to the next continuation record.
constexpr std::size_t kPhysicalLength = wildcat::kPhysicalRecordLength;
// The last six bytes are a two-byte count and a four-byte link; a section also gives its first
// byte to the marker. If the physical length were 100, a head would hold 94 bytes, a section 93,
// the count would sit at 94 and the link at 96.
constexpr std::size_t kHeadCapacity = kPhysicalLength - 6;
constexpr std::size_t kSectionCapacity = kPhysicalLength - 7;
constexpr std::size_t kCountOffset = kPhysicalLength - 6;
constexpr std::size_t kLinkOffset = kPhysicalLength - 4;
constexpr std::uint8_t kContinuationMarker = 1;

std::size_t Index(TableKind table) { return table == TableKind::kBoard ? 0 : 1; }

common::TableDefinition DefinitionOf(TableKind table) {
  return table == TableKind::kBoard ? wildcat::FileTableDefinition()
                                    : common::VdFileTableDefinition();
}

std::string WhatOf(TableKind table) {
  return table == TableKind::kBoard ? "the board's file database" : "the door's catalogue";
}

}  // namespace

// True asks for the call to be made again: only while the outcome is a retry-later one, the limit
// is not reached and no stop was requested. With a limit of 3, the first three refusals each wait
// and return true and the fourth returns false, which leaves that last refusal as the outcome.
bool RunRetry::Retry(const isam::Status& outcome) {
  stopped_ = {};
  if (outcome.errorClass() != isam::ErrorClass::kRetryLater ||
      refusals_ >= common::kMostLockRetries) {
    // Starts the count afresh for the next call made through the same object.
    refusals_ = 0;
    return false;
  }
  ++refusals_;
  static_cast<void>(host::WaitUnlessStopRequested(common::kLockRetryWaitMilliseconds));
  stopped_ = common::StopIfRequested();
  return !stopped_.Failed();
}

Tables::Tables(const Board& board, TableUse use) : board_(board), use_(use) {}

// A destructor cannot return the problem, so code that must report a failed close calls Close
// first.
Tables::~Tables() { static_cast<void>(Close()); }

isam::TableHandle Tables::HandleOf(TableKind table) const { return handles_[Index(table)]; }

const std::string& Tables::NameOf(TableKind table) const {
  return table == TableKind::kBoard ? board_.boardName : board_.catalogueName;
}

std::string Tables::Describe(TableKind table) const { return WhatOf(table) + " " + NameOf(table); }

Problem Tables::EngineProblem(TableKind table, const std::string& what,
                              const isam::Status& outcome) const {
  const std::string code = std::to_string(isam::CodeNumber(outcome.code()));
  Problem problem;
  // A lock is no damage, so this case returns without the repair hint.
  if (outcome.errorClass() == isam::ErrorClass::kRetryLater) {
    problem.lines.push_back("vdfiles: " + what + ": " + Describe(table) +
                            " stayed locked by another node (engine code " + code + ")");
    return problem;
  }
  problem.lines.push_back("vdfiles: " + what + ": " + Describe(table) + " answered engine code " +
                          code);
  const std::string hint =
      common::RepairHint({"vdfiles", WhatOf(table), NameOf(table)}, outcome.code());
  if (!hint.empty()) problem.lines.push_back(hint);
  return problem;
}

MaybeProblem Tables::StartEngine() {
  if (engine_.Initialised()) return std::nullopt;
  // The station number goes in before the start (network type 2 checks it there) and after it.
  engine_.SetStationNumber(board_.nodeNumber);
  const std::int32_t pages =
      engine_.InitIsam(board_.networkType, isam::PageStackKeepFree(engine_), 0);
  engine_.SetStationNumber(board_.nodeNumber);
  if (pages == 0) {
    return Problem::Failed("the table engine did not start (engine code " +
                           std::to_string(isam::CodeNumber(engine_.OpError())) + ")");
  }
  return std::nullopt;
}

MaybeProblem Tables::Open(TableKind table) {
  if (IsOpen(table)) return std::nullopt;
  const std::string& name = NameOf(table);
  const isam::TableFileNames files = isam::FileNamesOf(name);
  // A table that does not exist is no problem unless the run may add to it: the handle is not set,
  // and callers find out through IsOpen.
  if (!host::FileExists(files.data) && use_ != TableUse::kAdd) return std::nullopt;
  if (MaybeProblem started = StartEngine()) return started;
  if (use_ == TableUse::kAdd) {
    const common::TableDefinition definition = DefinitionOf(table);
    const isam::TableCreation creation = isam::CreateTableUnlessPresent(
        engine_, name, definition.recordLength, definition.keyCount, definition.keys);
    if (creation.dataFileMissing) {
      Problem problem;
      problem.lines.push_back("vdfiles: " + common::MissingDataFileMessage(files.data));
      problem.lines.push_back(common::MissingDataFileHint(files.data, files.index));
      return problem;
    }
    if (!creation.status.ok()) return EngineProblem(table, "cannot create it", creation.status);
  }
  // A board entry is put back whole, through the engine's buffer of variable-length records.
  if (use_ != TableUse::kRead && table == TableKind::kBoard && !engine_.AllocVarBuffer(512)) {
    return Problem::Failed("no memory for the record buffer");
  }
  const common::TableForRepair repair{"vdfiles", WhatOf(table), name};
  // A table with faults is refused before anything of it is read through the engine, so that
  // nothing is changed on top of them.
  const isam::TableCheck check = isam::CheckTable(name);
  if (!check.Sound()) {
    Problem problem;
    problem.lines.push_back("vdfiles: " + Describe(table) + " is not sound: " + check.problems[0]);
    problem.lines.push_back(common::RepairLine(repair, check.problems[0]));
    return problem;
  }
  isam::OpenOptions options;
  const bool network = board_.networkType != 0;
  if (use_ == TableUse::kRead) {
    // Only read: no DIA file is created for it, and none is written.
    options.readOnly = true;
    options.shared = network && host::FileExists(files.dia);
  } else {
    options.shared = network;
    // The board's own save mode setting applies to its table only; the catalogue is opened without
    // it.
    options.saveMode = table == TableKind::kBoard && board_.boardSaveMode;
  }
  isam::TableHandle handle;
  isam::Status opened;
  if (MaybeProblem stopped =
          Repeat([&] { return engine_.OpenTable(handle, name, options); }, &opened)) {
    return stopped;
  }
  if (!opened.ok()) return EngineProblem(table, "cannot open it", opened);
  // Stored before the layout is compared, so that Close also closes a table refused below.
  handles_[Index(table)] = handle;
  const common::TableDefinition definition = DefinitionOf(table);
  isam::HeaderSummary headers;
  std::string error;
  // Evaluated left to right: the headers are read only when the record length fits, so a wrong
  // length gives a message without a reason in brackets.
  bool matches = engine_.RecordLength(handle) == definition.recordLength &&
                 isam::ReadTableHeaders(name, &headers, &error) &&
                 headers.keyCount == definition.keyCount;
  // Runs only when the key counts agree, which keeps i inside definition.keys.
  for (int i = 0; matches && i < headers.keyCount; ++i) {
    matches = headers.indexes[static_cast<std::size_t>(i)].keyLength ==
                  definition.keys[static_cast<std::size_t>(i)].keyLength &&
              headers.indexes[static_cast<std::size_t>(i)].duplicates ==
                  (definition.keys[static_cast<std::size_t>(i)].allowDuplicates != 0);
  }
  if (!matches) {
    return Problem::Failed(Describe(table) + " does not have the record length and keys of " +
                           WhatOf(table) + (error.empty() ? "" : " (" + error + ")"));
  }
  return std::nullopt;
}

// Expects the physical head record in entry->bytes and turns it into the logical record: the
// head's own bytes, then the section of each continuation record in link order. The record numbers
// passed on the way are left in continuations.
MaybeProblem Tables::ReadChain(TableKind table, Entry* entry, bool* live) {
  const std::vector<std::uint8_t> head = entry->bytes;
  const std::size_t count = host::GetWord(head, kCountOffset);
  std::int32_t link = host::GetLong(head, kLinkOffset);
  const auto broken = [&](const std::string& why) {
    Problem problem;
    problem.lines.push_back("vdfiles: record " + std::to_string(entry->recordNumber) + " of " +
                            Describe(table) + ": " + why);
    problem.lines.push_back(common::RepairLine({"vdfiles", WhatOf(table), NameOf(table)},
                                               "a broken chain of continuation records"));
    return problem;
  };
  // A larger count would take the count and link bytes themselves for entry data.
  if (count > kHeadCapacity) return broken("its head record says it holds more than it can");
  entry->bytes.resize(count);
  entry->continuations.clear();
  const std::int32_t highest = engine_.HighestRecordNumber(HandleOf(table));
  std::vector<std::uint8_t> record(kPhysicalLength);
  while (link != 0) {
    // Each pass adds one continuation, counted at full capacity even if it holds fewer bytes, so
    // links that form a ring also end here instead of looping forever. With sections of 93 bytes
    // and 94 in the head, the fourth link is checked with 3 * 93 + 94 = 373.
    if (link < 1 || link > highest ||
        entry->continuations.size() * kSectionCapacity + count > wildcat::kRecordBufferLength) {
      return broken("its continuation records lead outside the table or go on too long");
    }
    isam::Status read;
    if (MaybeProblem stopped =
            Repeat([&] { return engine_.GetRecord(HandleOf(table), link, record.data(), false); },
                   &read)) {
      return stopped;
    }
    if (!read.ok()) return EngineProblem(table, "cannot read record " + std::to_string(link), read);
    const std::size_t length = host::GetWord(record, kCountOffset);
    if (record[0] != kContinuationMarker || length > kSectionCapacity) {
      // The record was deleted and its slot reused while we looked: the entry is gone.
      *live = false;
      return std::nullopt;
    }
    entry->continuations.push_back(link);
    // Skips the marker in byte 0: a length of 10 copies bytes 1 to 10.
    entry->bytes.insert(entry->bytes.end(), record.begin() + 1,
                        record.begin() + 1 + static_cast<std::ptrdiff_t>(length));
    link = host::GetLong(record, kLinkOffset);
  }
  return std::nullopt;
}

// A number outside the table, a deleted record and a continuation record are no problems; they
// return with live false, and entry must then not be used. A problem is returned only for a failed
// read, a stop or a broken chain.
MaybeProblem Tables::Read(TableKind table, std::int32_t recordNumber, Entry* entry, bool* live) {
  *live = false;
  const isam::TableHandle handle = HandleOf(table);
  const std::int32_t length = engine_.RecordLength(handle);
  entry->table = table;
  entry->recordNumber = recordNumber;
  entry->bytes.assign(static_cast<std::size_t>(length), 0);
  entry->continuations.clear();
  if (recordNumber < 1 || recordNumber > engine_.HighestRecordNumber(handle)) return std::nullopt;
  isam::Status read;
  if (MaybeProblem stopped = Repeat(
          [&] { return engine_.GetRecord(handle, recordNumber, entry->bytes.data(), false); },
          &read)) {
    return stopped;
  }
  if (!read.ok()) {
    return EngineProblem(table, "cannot read record " + std::to_string(recordNumber), read);
  }
  // A live entry's first four bytes are its deleted-record link, 0; a record on the free chain
  // carries its link there, a continuation record its marker.
  if (host::GetLong(entry->bytes, 0) != 0) return std::nullopt;
  *live = true;
  // ReadChain may set live back to false; a catalogue entry is complete in its one record.
  if (table == TableKind::kBoard) return ReadChain(table, entry, live);
  return std::nullopt;
}

// Replaces what entries held; a table that is not open gives an empty list and no problem.
MaybeProblem Tables::ReadAll(TableKind table, std::vector<Entry>* entries) {
  entries->clear();
  if (!IsOpen(table)) return std::nullopt;
  std::vector<std::int32_t> records;
  std::string error;
  if (!isam::ListLiveRecords(NameOf(table), &records, &error)) {
    Problem problem;
    problem.lines.push_back("vdfiles: " + Describe(table) + ": " + error);
    problem.lines.push_back(common::RepairLine({"vdfiles", WhatOf(table), NameOf(table)}, error));
    return problem;
  }
  entries->reserve(records.size());
  for (const std::int32_t recordNumber : records) {
    Entry entry;
    bool live = false;
    if (MaybeProblem problem = Read(table, recordNumber, &entry, &live)) return problem;
    // The list of live records was made before these reads, so one deleted in between is dropped
    // here without a message.
    if (live) entries->push_back(std::move(entry));
  }
  return std::nullopt;
}

// Puts 0 in recordNumber when the name is not listed or the table is not open; RunRestore takes
// that 0 to mean the entry can be put back.
MaybeProblem Tables::FindName(TableKind table, const std::string& fileName,
                              std::int32_t* recordNumber) {
  *recordNumber = 0;
  if (!IsOpen(table)) return std::nullopt;
  std::int32_t found = 0;
  const isam::KeyString key = NameKeyOf(table, fileName);
  isam::Status outcome;
  if (MaybeProblem stopped = Repeat(
          [&] { return engine_.FindKey(HandleOf(table), kNameIndex, found, key); }, &outcome)) {
    return stopped;
  }
  if (outcome.ok()) {
    *recordNumber = found;
    return std::nullopt;
  }
  if (outcome.errorClass() == isam::ErrorClass::kNotFound) return std::nullopt;
  return EngineProblem(table, "cannot look up " + fileName, outcome);
}

MaybeProblem Tables::Lock(TableKind table) {
  isam::Status locked;
  if (MaybeProblem stopped = Repeat([&] { return engine_.LockTable(HandleOf(table)); }, &locked)) {
    return stopped;
  }
  if (!locked.ok()) return EngineProblem(table, "cannot take its write lock", locked);
  return std::nullopt;
}

MaybeProblem Tables::Unlock(TableKind table) {
  isam::Status unlocked;
  if (MaybeProblem stopped =
          Repeat([&] { return engine_.UnlockTable(HandleOf(table)); }, &unlocked)) {
    return stopped;
  }
  if (!unlocked.ok()) return EngineProblem(table, "cannot release its write lock", unlocked);
  return std::nullopt;
}

// Goes on after a failure so that the other table and the engine are still closed, and returns the
// first problem met. Calling it again is allowed, as closed handles are skipped.
MaybeProblem Tables::Close() {
  MaybeProblem first;
  for (const TableKind table : {TableKind::kBoard, TableKind::kCatalogue}) {
    isam::TableHandle& handle = handles_[Index(table)];
    if (handle.IsNil()) continue;
    const isam::Status closed = engine_.CloseTable(handle);
    if (!closed.ok() && !first) first = EngineProblem(table, "cannot close it", closed);
    // Cleared even when closing failed, so that a later call, such as the destructor's, does not
    // close it twice.
    handle = nullptr;
  }
  engine_.FreeVarBuffer();
  if (engine_.Initialised()) {
    const isam::Status stopped = engine_.ExitIsam();
    if (!stopped.ok() && !first) {
      first = Problem::Failed("the table engine did not stop cleanly (engine code " +
                              std::to_string(isam::CodeNumber(stopped.code())) + ")");
    }
  }
  return first;
}

}  // namespace vdfiles
