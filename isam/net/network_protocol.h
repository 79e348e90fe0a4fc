// The sharing protocol of a networked table: write lock (LockTable / UnlockTable), the temporary
// read lock around read operations, refreshing the in-memory headers from the change bits other
// stations left in this station's slot, and the read lock of one record.
// Every call returns an engine code.
#pragma once

#include <cstdint>

#include "isam/error_codes.h"
#include "isam/file/dia_layout.h"
#include "isam/net/network_block.h"

namespace isam::net {

// Re-reads every header whose bit is set (and drops the cached pages of those indexes).
Code ApplyChangeBits(SharedTable& table, const dia::ChangeBits& bits);
// The bits UnlockTable broadcasts for the write-locked period that ends.
dia::ChangeBits BitsOfWriteLockedPeriod(SharedTable& table);
// Brings the headers up to date; replays a change log found instead of a station area.
Code Refresh(SharedTable& table, bool holdingWriteLock);

Code LockTable(SharedTable& table);
Code UnlockTable(SharedTable& table);

// Entry guard, option read: the temporary read lock (10399 when refused).
Code EnterRead(SharedTable& table);
// Exit guard: releases a temporary read lock taken on entry (10341 when that fails).
Code LeaveOperation(SharedTable& table);

// GetRecord's read region: the 4 bytes at recordNumber x record length of the data file.
Code LockRecordRegion(SharedTable& table, std::int32_t recordNumber);    // 10140 when refused
Code UnlockRecordRegion(SharedTable& table, std::int32_t recordNumber);  // 10341 on failure

}  // namespace isam::net
