// Beginning a change and taking a slot of the data file, for AddRecord and the index pages.
#include "isam/pager/record_slots.h"

#include <limits>

#include "isam/pager/pager.h"
#include "isam/pager/table.h"
#include "isam/pager/table_headers.h"

namespace isam {

Code BeginChange(Pager& state, Table& table) {
  if (table.dirty) return Code::kOk;
  if (!table.saveMode) {
    const Code result = WriteDirtyByte(state, table, data_header::kDirty);
    if (result != Code::kOk) return result;
  }
  table.dirty = true;
  return Code::kOk;
}

Code AllocateRecord(Pager& state, Table& table, std::int32_t* recordNumber) {
  IndexDescriptor& data = table.Data();
  data.headerModified = true;
  if (data.freeHead == kEndOfChain) {
    // The header check keeps the count far below this; a count at the top of its range cannot
    // describe a file of 32-bit positions.
    if (data.used == std::numeric_limits<std::int32_t>::max()) return Code::kCorruptHeader;
    data.takenFromFreeChain = false;
    *recordNumber = ++data.used;
    return Code::kOk;
  }
  const std::int32_t head = data.freeHead;
  // A chain longer than its count runs in a cycle through slots in use.
  if (!FreeHeadIsValid(head, data.used) || data.freeCount < 1) return Code::kBadFreeChain;
  std::uint8_t link[free_slot::kLinkSize];
  const Code result =
      state.files.Read(table.dataFile, table.RecordPosition(head), link, sizeof link);
  if (result != Code::kOk) return result;
  const std::int32_t next = DecodeFreeLink(link);
  if (!FreeLinkIsValid(next, data.used)) return Code::kBadFreeChain;
  const FreeChainState before = table.DataFreeChain();
  *recordNumber = head;
  data.freeHead = next;
  data.takenFromFreeChain = true;
  --data.freeCount;
  table.freeRecords.Taken(before, table.DataFreeChain(), head);
  return Code::kOk;
}

void UndoRecordAllocation(Table& table, std::int32_t recordNumber, std::int32_t oldFreeHead) {
  IndexDescriptor& data = table.Data();
  if (data.takenFromFreeChain) {
    data.freeHead = oldFreeHead;
    ++data.freeCount;
  } else if (data.used == recordNumber) {
    --data.used;
  }
}

}  // namespace isam
