// Record-level steps shared by the data file and the index file: beginning a change and
// allocating a slot from a free chain or past the slots in use.
#pragma once

#include <cstdint>

#include "isam/error_codes.h"

namespace isam {

struct EngineState;
struct Table;

// Sets the table's dirty flag and, outside save mode, the dirty byte of the data file.
Code BeginChange(EngineState& state, Table& table);
// A record number for a new record: the free chain's head (10170 for a bad chain) or used + 1.
Code AllocateRecord(EngineState& state, Table& table, std::int32_t* recordNumber);
// Undoes the allocation in memory after a failed record write.
void UndoRecordAllocation(Table& table, std::int32_t recordNumber, std::int32_t oldFreeHead);

}  // namespace isam
