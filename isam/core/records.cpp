// Data file records: AddRecord, GetRecord and PutRecord.
#include "isam/pager/record_slots.h"

#include <limits>

#include "isam/core/change_steps.h"
#include "isam/core/engine_state.h"
#include "isam/net/network_table.h"
#include "isam/pager/table_headers.h"

namespace isam {
namespace {

// The file position of a record, or false when it lies past what 32-bit positions reach.
bool RecordPosition(const Table& table, std::int32_t recordNumber, std::uint32_t* position) {
  // Must come before the cast: with 100-byte records, -1 would give 2^64 - 100, and adding the
  // length below would wrap to 0 and pass the limit.
  if (recordNumber < 0) return false;
  // Multiplied in 64 bits, since record 50,000,000 of 100 bytes lies at 5,000,000,000, which 32
  // bits would wrap to 705,032,704.
  const std::uint64_t at =
      static_cast<std::uint64_t>(recordNumber) * static_cast<std::uint64_t>(table.RecordLength());
  // The record's end has to fit, not just its start, which also makes the narrowing cast below
  // lossless.
  if (at + static_cast<std::uint64_t>(table.RecordLength()) > kFileSizeLimit) return false;
  *position = static_cast<std::uint32_t>(at);
  return true;
}

}  // namespace

Status Engine::AddRecord(TableHandle handle, std::int32_t& recordNumber, const void* buffer) {
  EngineState& state = *state_;
  TableOperation operation(state, handle, kGuardWrite);
  if (!operation.Entered()) return operation.Refused();
  Table& table = operation.table();
  Code result = BeginChange(state, table);
  RecordChange change(state, table);
  // Read before AllocateRecord, which may take the head off the free chain; the undo calls below
  // need the old value.
  const std::int32_t oldFreeHead = table.Data().freeHead;
  std::int32_t number = 0;
  if (result == Code::kOk) result = AllocateRecord(state, table, &number);
  if (result == Code::kOk) result = change.AfterAllocation(number, oldFreeHead);
  std::uint32_t position = 0;
  if (result == Code::kOk) {
    // The slot is already allocated in memory at this point, so a position out of reach has to
    // undo it just as a failed write does.
    if (!RecordPosition(table, number, &position)) {
      result = Code::kShortWrite;
      UndoRecordAllocation(table, number, oldFreeHead);
    } else {
      result = state.files.Write(table.dataFile, position, buffer,
                                 static_cast<std::uint32_t>(table.RecordLength()));
      if (result != Code::kOk) UndoRecordAllocation(table, number, oldFreeHead);
    }
  }
  // Reached on success and failure alike, and its return value replaces the result, so the
  // caller's number is set only after it.
  result = change.Finish(result);
  if (result == Code::kOk) recordNumber = number;
  return operation.Finish(result);
}

Status Engine::GetRecord(TableHandle handle, std::int32_t recordNumber, void* buffer,
                         bool noReadLock) {
  EngineState& state = *state_;
  TableOperation operation(state, handle, noReadLock ? kGuardNone : kGuardRead);
  if (!operation.Entered()) return operation.Refused();
  Table& table = operation.table();
  std::uint32_t position = 0;
  // Stays the result when the position is out of reach; number 0 does pass and reads the file's
  // first record length of bytes.
  Code result = Code::kShortRead;
  if (RecordPosition(table, recordNumber, &position)) {
    // Other programs lock a record's first bytes while they rewrite it.
    result = NetworkLockRecord(state, table, recordNumber);
    if (result == Code::kOk) {
      result = state.files.Read(table.dataFile, position, buffer,
                                static_cast<std::uint32_t>(table.RecordLength()));
      // Unlocks even after a failed read, or the region would stay locked; a read error takes
      // precedence over an unlock error.
      const Code released = NetworkUnlockRecord(state, table, recordNumber);
      if (result == Code::kOk) result = released;
    }
  }
  return operation.Finish(result);
}

Status Engine::PutRecord(TableHandle handle, std::int32_t recordNumber, const void* buffer,
                         bool noLockCheck) {
  EngineState& state = *state_;
  TableOperation operation(state, handle, noLockCheck ? kGuardNone : kGuardWrite);
  if (!operation.Entered()) return operation.Refused();
  Table& table = operation.table();
  std::uint32_t position = 0;
  Code result = Code::kOk;
  // Record 0 is the header; a negative number would wrap into the file.
  if (recordNumber <= 0 || !RecordPosition(table, recordNumber, &position)) {
    result = Code::kRecordZero;
  } else {
    result = state.files.Write(table.dataFile, position, buffer,
                               static_cast<std::uint32_t>(table.RecordLength()));
    // Only save mode forces the write to disk at once, and not while the table is shared on an
    // active network.
    if (result == Code::kOk && table.saveMode && !(table.network && state.network.Active())) {
      result = state.files.Flush(table.dataFile, false);
    }
  }
  return operation.Finish(result);
}

}  // namespace isam
