// Record-level steps shared by the data file and the index file: beginning a change and
// allocating a slot from a free chain or past the slots in use.
#pragma once

#include <cstdint>

namespace isam {

struct EngineState;
struct Table;

// Sets the table's dirty flag and, outside save mode, the dirty byte of the data file.
int BeginChange(EngineState& state, Table& table);
// A record number for a new record: the free chain's head (10170 for a bad chain) or used + 1.
int AllocateRecord(EngineState& state, Table& table, std::int32_t* recordNumber);
// Undoes the allocation in memory after a failed record write.
void UndoRecordAllocation(Table& table, std::int32_t recordNumber, std::int32_t oldFreeHead);

}  // namespace isam
