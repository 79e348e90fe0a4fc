// Deleting records: DeleteRecord and DeleteVarRecord put records in use on the data file's free
// chain as the board's programs do (the record's first four bytes become the link to the old
// head; the header's head and free count change), and GetVarRecord reads a whole logical record
// back.
//
// In save mode one deletion is protected by header images alone, the entries every replaying
// program knows: for each freed record an image of the header whose free head names that record,
// with the record's first four bytes as the link to restore, then the header as it was, with no
// link. A replay of the whole log therefore puts every record's first bytes back and ends with
// the old header. The entries go to the log in one write and reach the disk before any record
// changes: a log cut short after an image naming a record would leave that record, in use, at
// the head of the free chain (so a failed append is cut away, not replayed).
#include <algorithm>
#include <unordered_set>
#include <vector>

#include "host/byte_fields.h"
#include "isam/core/engine_state.h"
#include "isam/core/var_record.h"
#include "isam/log/change_log.h"
#include "isam/net/network_table.h"
#include "isam/pager/record_slots.h"
#include "isam/pager/table_headers.h"

namespace isam {
namespace {

bool SharedOnNetwork(const EngineState& state, const Table& table) {
  return table.network != nullptr && state.network.Active();
}

Code ReadFirstLong(EngineState& state, Table& table, std::int32_t record, std::int32_t* value) {
  std::uint8_t bytes[free_slot::kLinkSize];
  const Code result =
      state.files.Read(table.dataFile, table.RecordPosition(record), bytes, sizeof bytes);
  if (result == Code::kOk) *value = DecodeFreeLink(bytes);
  return result;
}

Code WriteFirstLong(EngineState& state, Table& table, std::int32_t record, std::int32_t value) {
  std::uint8_t bytes[free_slot::kLinkSize];
  EncodeFreeLink(bytes, value);
  return state.files.Write(table.dataFile, table.RecordPosition(record), bytes, sizeof bytes);
}

// Walks the free chain into the table's free-record set unless the set still describes it. The
// chain must stay in range, meet no record twice and hold no more records than its count says.
Code LearnFreeChain(EngineState& state, Table& table) {
  FreeRecordSet& set = table.freeRecords;
  const FreeChainState now = table.DataFreeChain();
  if (set.Describes(now)) return Code::kOk;
  set.Start(now);
  std::int32_t next = now.head;
  std::int32_t met = 0;
  while (next != kEndOfChain) {
    if (!FreeHeadIsValid(next, now.used) || met >= now.count || set.Holds(next)) {
      set.Forget();
      return Code::kBadFreeChain;
    }
    set.Insert(next);
    ++met;
    std::int32_t link = 0;
    const Code result = ReadFirstLong(state, table, next, &link);
    if (result != Code::kOk || !FreeLinkIsValid(link, now.used)) {
      set.Forget();
      return result != Code::kOk ? result : Code::kBadFreeChain;
    }
    next = link;
  }
  return Code::kOk;
}

Code CheckInUse(EngineState& state, Table& table, std::int32_t record) {
  if (record < 1 || record > table.Data().used) return Code::kRecordNotInUse;
  const Code result = LearnFreeChain(state, table);
  if (result != Code::kOk) return result;
  return table.freeRecords.Holds(record) ? Code::kRecordNotInUse : Code::kOk;
}

// With lockRegion, inside the record's read region as GetRecord reads it.
Code ReadWholeRecord(EngineState& state, Table& table, std::int32_t record, bool lockRegion,
                     std::vector<std::uint8_t>* bytes) {
  bytes->resize(static_cast<std::size_t>(table.RecordLength()));
  if (lockRegion) {
    const Code locked = NetworkLockRecord(state, table, record);
    if (locked != Code::kOk) return locked;
  }
  const Code result = state.files.Read(table.dataFile, table.RecordPosition(record), bytes->data(),
                                       static_cast<std::uint32_t>(bytes->size()));
  const Code released = lockRegion ? NetworkUnlockRecord(state, table, record) : Code::kOk;
  return result != Code::kOk ? result : released;
}

// Follows a variable-length record from its head: visit gets each physical record's bytes and
// whether it is the head. Every record of the chain must be in use (inUse), met once, and a
// continuation record with a byte count that fits; the logical record at most 65535 bytes.
template <typename InUse, typename Visit>
Code FollowVarRecord(EngineState& state, Table& table, std::int32_t head, bool lockRegions,
                     InUse inUse, Visit visit) {
  const int recordLength = table.RecordLength();
  const std::size_t tail = static_cast<std::size_t>(recordLength) - var_record::kTailSize;
  std::vector<std::uint8_t> bytes;
  std::unordered_set<std::int32_t> met;
  std::size_t logicalLength = 0;
  for (std::int32_t record = head; record != 0;) {
    const bool isHead = record == head && met.empty();
    if (!isHead && (!inUse(record) || !met.insert(record).second)) {
      return Code::kBadContinuationChain;
    }
    if (isHead) met.insert(record);
    const Code result = ReadWholeRecord(state, table, record, lockRegions, &bytes);
    if (result != Code::kOk) return result;
    const std::size_t count = host::GetWord(bytes, tail);
    const int capacity =
        isHead ? var_record::HeadCapacity(recordLength) : var_record::SectionCapacity(recordLength);
    if (count > static_cast<std::size_t>(capacity)) return Code::kBadContinuationChain;
    if (!isHead && host::GetByte(bytes, var_record::kMarker) != var_record::kContinuationMarker) {
      return Code::kBadContinuationChain;
    }
    logicalLength += count;
    if (logicalLength > 0xFFFF) return Code::kBadContinuationChain;
    visit(record, bytes, isHead, count);
    record = host::GetLong(bytes, tail + var_record::kCountWidth);
  }
  return Code::kOk;
}

// Puts the records, all in use and different, on the free chain in their order: the first
// links to the old head, each next one to the one before, the last becomes the head.
Code FreeRecords(EngineState& state, Table& table, const std::vector<std::int32_t>& records) {
  IndexDescriptor& data = table.Data();
  std::vector<std::int32_t> firstLongs(records.size());
  for (std::size_t i = 0; i < records.size(); ++i) {
    const Code result = ReadFirstLong(state, table, records[i], &firstLongs[i]);
    if (result != Code::kOk) return result;
    if (table.saveMode && firstLongs[i] == change_log::kNoLink) return Code::kRecordNotLoggable;
  }
  Code result = BeginChange(state, table);
  if (result != Code::kOk) return result;
  const bool shared = SharedOnNetwork(state, table);
  bool logged = false;
  if (table.saveMode) {
    const DataHeader before = DataHeaderOf(table);
    std::vector<std::uint8_t> entries;
    for (std::size_t i = 0; i < records.size(); ++i) {
      DataHeader naming = before;
      naming.freeHead = records[i];
      const auto image = change_log::EncodeHeaderImage(0, EncodeDataHeader(naming), firstLongs[i]);
      entries.insert(entries.end(), image.begin(), image.end());
    }
    const auto last =
        change_log::EncodeHeaderImage(0, EncodeDataHeader(before), change_log::kNoLink);
    entries.insert(entries.end(), last.begin(), last.end());
    if (change_log::Append(table.diaFile.file, entries) != Code::kOk) {
      // Nothing has changed, and a log cut short might name a record in use as the free head:
      // it is cut away rather than replayed.
      return ResetChangeLog(state, table) == Code::kOk ? Code::kDeleteRecordUndone
                                                       : Code::kReplayFailed;
    }
    logged = true;
    if (!shared) result = state.files.Flush(table.diaFile, false);
  }
  std::size_t linked = 0;
  for (; result == Code::kOk && linked < records.size(); ++linked) {
    const std::int32_t link = linked == 0 ? data.freeHead : records[linked - 1];
    result = WriteFirstLong(state, table, records[linked], link);
  }
  if (result == Code::kOk) {
    const FreeChainState before = table.DataFreeChain();
    data.freeHead = records.back();
    data.freeCount += static_cast<std::int32_t>(records.size());
    data.headerModified = true;
    FreeChainState now = before;
    for (const std::int32_t record : records) {
      const FreeChainState after{record, now.count + 1, now.used};
      table.freeRecords.Freed(now, after, record);
      now = after;
    }
  }
  if (!table.saveMode) {
    // The records already linked, and the one whose write failed part way, get their first
    // bytes back; the header never changed.
    if (result != Code::kOk) {
      for (std::size_t i = 0; i < linked; ++i) {
        static_cast<void>(WriteFirstLong(state, table, records[i], firstLongs[i]));
      }
    }
    return result;
  }
  if (result == Code::kOk) result = WriteDataHeader(state, table);
  if (result == Code::kOk && !shared) result = state.files.Flush(table.dataFile, false);
  if (result == Code::kOk) result = ResetChangeLog(state, table);
  if (result == Code::kOk || !logged) return result;
  const Code replayed = ReplayChangeLog(state, table);
  return replayed == Code::kOk ? Code::kDeleteRecordUndone : replayed;
}

}  // namespace

Status Engine::DeleteRecord(TableHandle handle, std::int32_t recordNumber) {
  EngineState& state = *state_;
  TableOperation operation(state, handle, kGuardWrite);
  if (!operation.Entered()) return operation.Refused();
  Table& table = operation.table();
  Code result = CheckInUse(state, table, recordNumber);
  if (result == Code::kOk) result = FreeRecords(state, table, {recordNumber});
  return operation.Finish(result);
}

Status Engine::DeleteVarRecord(TableHandle handle, std::int32_t recordNumber) {
  EngineState& state = *state_;
  TableOperation operation(state, handle, kGuardWrite);
  if (!operation.Entered()) return operation.Refused();
  Table& table = operation.table();
  std::vector<std::int32_t> records;
  Code result = CheckInUse(state, table, recordNumber);
  if (result == Code::kOk) {
    const auto inUse = [&](std::int32_t record) {
      return record >= 1 && record <= table.Data().used && !table.freeRecords.Holds(record);
    };
    result = FollowVarRecord(state, table, recordNumber, false, inUse,
                             [&](std::int32_t record, const std::vector<std::uint8_t>&, bool,
                                 std::size_t) { records.push_back(record); });
  }
  if (result == Code::kOk) result = FreeRecords(state, table, records);
  return operation.Finish(result);
}

Status Engine::GetVarRecord(TableHandle handle, std::int32_t recordNumber,
                            std::vector<std::uint8_t>& record, bool noReadLock) {
  EngineState& state = *state_;
  TableOperation operation(state, handle, noReadLock ? kGuardNone : kGuardRead);
  if (!operation.Entered()) return operation.Refused();
  Table& table = operation.table();
  std::vector<std::uint8_t> logical;
  Code result = Code::kOk;
  if (recordNumber < 1 || recordNumber > table.Data().used) result = Code::kRecordNotInUse;
  // Reading never walks the free chain: a chain only has to stay within the records in use.
  const auto inUse = [&](std::int32_t number) {
    return number >= 1 && number <= table.Data().used;
  };
  if (result == Code::kOk) {
    result = FollowVarRecord(
        state, table, recordNumber, true, inUse,
        [&](std::int32_t, const std::vector<std::uint8_t>& bytes, bool isHead, std::size_t count) {
          const std::size_t start = isHead ? 0 : var_record::kMarkerWidth;
          logical.insert(logical.end(), bytes.begin() + static_cast<std::ptrdiff_t>(start),
                         bytes.begin() + static_cast<std::ptrdiff_t>(start + count));
        });
  }
  if (result == Code::kOk) record = std::move(logical);
  return operation.Finish(result);
}

}  // namespace isam
