// Where the engine's table operations meet the sharing protocol and the change log: the guards'
// read lock, LockTable / UnlockTable, a record's read region, the DIA steps of OpenTable and the
// change-log steps of AddRecord and AddKey. Each returns an engine code.
//
// The table block reaches the protocol as a SharedTable (log/shared_table.h), so that the
// protocol and the change log know nothing of the engine's other insides. LockTable's route:
//   Engine::LockTable (core/engine.cpp) -> EnterTable guard, no options -> NetworkLockTable
//   (here) -> net::LockTable (net/network_protocol.cpp): nothing to do without a network block,
//   with NoLocking or when already write-locked; otherwise StationArea::TakeWriteLock
//   (net/dia_station_area.cpp -> NetworkLayer::LockRegion, file/network_layer.cpp -> host::File)
//   -> net::Refresh holding the lock: StationArea::ReadOwnSlot, then ApplyChangeBits, which
//   re-reads the changed headers (SharedTable::RereadHeader -> pager/table_headers.cpp ->
//   file/file_layer.cpp) and drops those indexes' cached pages (pager/page_stack.cpp); or, when
//   the DIA file holds a change log, change_log::Replay (log/change_log.cpp) -> in save mode
//   change_log::Reset -> the block marked write-locked -> LeaveTable guard. UnlockTable runs
//   the same way to net::UnlockTable: write-back (SharedTable::WriteBackChanges), broadcast of
//   the change bits (StationArea::Broadcast), release of the write lock.
#pragma once

#include <cstdint>
#include <memory>

#include "isam/error_codes.h"
#include "isam/net/dia_open.h"
#include "isam/net/network_block.h"
#include "isam/pager/table.h"

namespace isam {

struct Pager;
struct Table;
struct PageNode;

// A network block for a table opened with Net (nullptr when memory runs out).
NetworkBlockPointer MakeNetworkBlock(bool noLocking);

Code NetworkEnterRead(Pager& state, Table& table);
Code NetworkLeave(Pager& state, Table& table);
Code NetworkLockTable(Pager& state, Table& table);
Code NetworkUnlockTable(Pager& state, Table& table);
Code NetworkLockRecord(Pager& state, Table& table, std::int32_t recordNumber);
Code NetworkUnlockRecord(Pager& state, Table& table, std::int32_t recordNumber);

// OpenTable, once the data and index files are open: the DIA state, the network block, the
// replay of a log found there and the announcement of a fresh DIA file.
Code SettleDiaAtOpen(Pager& state, Table& table, const dia::OpenPlan& plan, bool net,
                     bool noLocking, bool diaCreated);

// Save mode.
Code ResetChangeLog(Pager& state, Table& table);
Code ReplayChangeLog(Pager& state, Table& table);

}  // namespace isam
