// Record-level steps shared by the data file and the index file: beginning a change and
// allocating a slot from a free chain or past the slots in use.
//
// The dirty flag, in memory (Table::dirty) and on disk (byte 20 of the data header):
//   (1) Set by BeginChange before the first change of a table's headers since they were last
//       written back (AddRecord, AddKey; PutRecord changes no header). Outside save mode the
//       byte 1 is written to the file at the same moment, so that a station that stops before
//       the write-back leaves a table that OpenTable refuses (10010) until it is repaired. In
//       save mode the file's byte stays 0: the change log protects the change instead.
//   (2) The file's byte returns to 0 whenever the data header is written (WriteDataHeader
//       writes it as 0): at CloseTable of a table that is neither shared on an active network,
//       in save mode nor read-only; at UnlockTable outside save mode (the header, or the single
//       byte 0 when only pages changed); after each save-mode AddRecord; after a replay.
//   (3) The memory flag is cleared when a table is opened and at UnlockTable on an active
//       network; it decides which change bits UnlockTable broadcasts (net/network_protocol.h).
#pragma once

#include <cstdint>

#include "isam/error_codes.h"

namespace isam {

struct Pager;
struct Table;

// Sets the table's dirty flag and, outside save mode, the dirty byte of the data file.
Code BeginChange(Pager& state, Table& table);
// A record number for a new record: the free chain's head (10170 for a bad chain) or used + 1.
Code AllocateRecord(Pager& state, Table& table, std::int32_t* recordNumber);
// Undoes the allocation in memory after a failed record write.
void UndoRecordAllocation(Table& table, std::int32_t recordNumber, std::int32_t oldFreeHead);

}  // namespace isam
