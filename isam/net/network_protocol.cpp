/*
 * Keeps an open table in step with the changes of other stations. LockTable and EnterRead both go
 * through Refresh, which reads this station's slot under a lock and re-reads the headers whose
 * bits are set; a DIA file without a valid station area is first repaired from its change log.
 * UnlockTable broadcasts change bits before it releases the write lock, and LeaveOperation gives
 * back the read lock of EnterRead. Flags in the network block carry the state from one call to the
 * next.
 */
#include "isam/net/network_protocol.h"

#include "isam/file/lock_map.h"
#include "isam/log/change_log.h"
#include "isam/net/dia_station_area.h"

namespace isam::net {
namespace {

// A StationArea keeps no record of the locks it took, so a new one can release what another took.
// Only the turn has to outlive it, and that sits in the network block.
dia::StationArea AreaOf(SharedTable& table) {
  NetworkBlock* block = table.Block();
  return dia::StationArea(table.Network(), table.DiaFile(), table.KeyCount(),
                          block != nullptr ? &block->writeTurn : nullptr);
}

// Step 4 of a refresh: the DIA file holds a change log (or could not be read as a station area).
Code RepairFromLog(SharedTable& table, bool holdingWriteLock) {
  NetworkBlock& block = *table.Block();
  dia::StationArea area = AreaOf(table);
  if (!holdingWriteLock) {
    Code result = area.TakeWriteLock();
    if (result != Code::kOk) return result;
  }
  // On a failure the lock taken here goes again; the failure to report is the one before.
  auto fail = [&](Code code) {
    if (!holdingWriteLock) static_cast<void>(area.ReleaseWriteLock());
    return code;
  };
  Code result = change_log::Replay(table);
  if (result != Code::kOk) return fail(result);
  // A replay can touch the files behind any header, so nothing cached is kept: all bits set makes
  // every header be re-read and every index's pages be dropped.
  const dia::ChangeBits all(table.KeyCount(), true);
  result = ApplyChangeBits(table, all);
  if (result != Code::kOk) return fail(result);
  // In save mode LockTable resets the change log right after this refresh, so the news for the
  // other stations waits in the flag until UnlockTable broadcasts.
  if (holdingWriteLock && table.SaveMode()) {
    block.broadcastAllPending = true;
  } else {
    result = area.Broadcast(all);
    if (result != Code::kOk) return fail(result);
  }
  if (!holdingWriteLock) {
    result = area.ReleaseWriteLock();
    if (result != Code::kOk) return result;
    result = area.TakeReadLock();
    if (result != Code::kOk) {
      static_cast<void>(area.ReleaseReadLock());  // whatever part of it was taken
      return result;
    }
  }
  return Code::kOk;
}

}  // namespace

// Bits without the something-changed bit are ignored. The slot is cleared before the headers are
// re-read, so a failure in between may lose the bits; rereadAllPending then makes the next refresh
// take every header as changed.
Code ApplyChangeBits(SharedTable& table, const dia::ChangeBits& bits) {
  if (!bits.SomethingChanged()) return Code::kOk;
  NetworkBlock& block = *table.Block();
  if (!table.ReadOnly()) {
    Code result = AreaOf(table).ClearOwnSlot();
    if (result != Code::kOk) {
      block.rereadAllPending = true;
      return result;
    }
  }
  for (int header = 0; header <= table.KeyCount(); ++header) {
    if (!bits.Test(header)) continue;
    Code result = table.RereadHeader(header);
    if (result != Code::kOk) {
      block.rereadAllPending = true;
      return result;
    }
    ++block.headerRereads[header];
    if (header > 0) {
      // Works from the pages used in the index header, so it must follow RereadHeader.
      table.RaiseRowsAllocated(header);
      table.DropIndexPages(header);
      ++block.pageDrops[header];
    }
  }
  return Code::kOk;
}

// With 3 keys, a dirty table and changes to the data file and index 2, bits 0, 2 and 4 are set,
// which gives 0x15. The call uses up broadcastAllPending.
dia::ChangeBits BitsOfWriteLockedPeriod(SharedTable& table) {
  NetworkBlock& block = *table.Block();
  if (block.broadcastAllPending) {
    block.broadcastAllPending = false;
    return dia::ChangeBits(table.KeyCount(), true);
  }
  dia::ChangeBits bits(table.KeyCount(), false);
  if (table.Dirty()) {
    bits.Set(bits.SomethingChangedBit());
    for (int header = 0; header <= table.KeyCount(); ++header) {
      if (table.HeaderChanged(header)) bits.Set(header);
    }
  }
  return bits;
}

// Needs a network block. Without the write lock, success leaves this station's read lock held for
// the caller, and a failure leaves it released.
Code Refresh(SharedTable& table, bool holdingWriteLock) {
  NetworkBlock& block = *table.Block();
  dia::StationArea area = AreaOf(table);
  bool valid = false;
  dia::ChangeBits bits;
  Code result;
  if (!holdingWriteLock) {
    result = area.TakeReadLock();
    if (result == Code::kOk) result = area.ReadOwnSlot(&valid, &bits);
    // Not kept past a failure, nor when a change log is to be repaired under the write lock.
    if (result != Code::kOk || !valid) static_cast<void>(area.ReleaseReadLock());
  } else {
    result = area.ReadOwnSlot(&valid, &bits);
  }
  // Other failures, such as a short read of a DIA file that holds only the gate byte, go on to the
  // repair.
  if (result == Code::kDosFailure) return result;
  if (result == Code::kOk && valid) {
    if (block.rereadAllPending) {
      // Cleared first, because ApplyChangeBits sets it again if this attempt fails too.
      block.rereadAllPending = false;
      bits = dia::ChangeBits(table.KeyCount(), true);
    }
    result = ApplyChangeBits(table, bits);
    // The exit guard only releases a read lock that the entry guard reports as taken.
    if (result != Code::kOk && !holdingWriteLock) static_cast<void>(area.ReleaseReadLock());
    return result;
  }
  return RepairFromLog(table, holdingWriteLock);
}

// Calls do not nest: a second one returns at once, and a single UnlockTable releases the lock.
Code LockTable(SharedTable& table) {
  NetworkBlock* block = table.Block();
  if (block == nullptr || block->noLocking || block->writeLocked) return Code::kOk;
  dia::StationArea area = AreaOf(table);
  Code result = area.TakeWriteLock();
  if (result != Code::kOk) return result;
  result = Refresh(table, true);
  if (result == Code::kOk && table.SaveMode()) result = change_log::Reset(table);
  if (result != Code::kOk) {
    static_cast<void>(area.ReleaseWriteLock());  // the refresh's failure is the one to report
    return result;
  }
  block->writeLocked = true;
  // From here on the flags stand for this locked period alone, which is what UnlockTable turns
  // into change bits.
  table.ClearHeaderWrittenFlags();
  return Code::kOk;
}

// A step that fails returns with writeLocked still set, so the table still counts as locked and a
// later call goes through the steps again.
Code UnlockTable(SharedTable& table) {
  NetworkBlock* block = table.Block();
  if (block == nullptr || block->noLocking || !block->writeLocked) return Code::kOk;
  dia::StationArea area = AreaOf(table);
  if (!table.ReadOnly()) {
    if (table.SaveMode()) {
      // Every operation wrote its changes as it went; the others re-read everything.
      block->broadcastAllPending = false;
      Code result = area.Broadcast(dia::ChangeBits(table.KeyCount(), true));
      if (result != Code::kOk) return result;
      table.ClearDataHeaderModified();
    } else if (table.Dirty()) {
      // Collected before the write-back, while the flags still show what the period changed. The
      // write-back precedes the broadcast, so that stations told to re-read find the new contents
      // in the files.
      const dia::ChangeBits bits = BitsOfWriteLockedPeriod(table);
      Code result = table.WriteBackChanges();
      if (result != Code::kOk) return result;
      result = area.Broadcast(bits);
      if (result != Code::kOk) return result;
    }
  }
  Code result = area.ReleaseWriteLock();
  if (result != Code::kOk) return result;
  block->writeLocked = false;
  if (table.Network().Active()) table.ClearDirty();
  return Code::kOk;
}

Code EnterRead(SharedTable& table) {
  NetworkBlock* block = table.Block();
  if (block == nullptr) return Code::kOk;
  block->temporaryReadLock = false;
  if (block->writeLocked || block->noLocking) return Code::kOk;
  Code result = Refresh(table, false);
  // A refused lock gets the code of a failed read lock; other failures pass through unchanged.
  if (result == Code::kDosFailure) return Code::kReadLockFailed;
  if (result != Code::kOk) return result;
  block->temporaryReadLock = true;
  return Code::kOk;
}

Code LeaveOperation(SharedTable& table) {
  NetworkBlock* block = table.Block();
  if (block == nullptr || !block->temporaryReadLock) return Code::kOk;
  // Cleared before the release, so a failed release is reported once and not tried again by the
  // next call.
  block->temporaryReadLock = false;
  return AreaOf(table).ReleaseReadLock() == Code::kOk ? Code::kOk : Code::kReleaseReadFailed;
}

Code LockRecordRegion(SharedTable& table, std::int32_t recordNumber) {
  if (table.Block() == nullptr) return Code::kOk;
  // Widened before multiplying: record 50,000,000 of length 100 starts at 5,000,000,000, beyond 32
  // bits. The region is tried once, without waiting.
  const std::uint64_t place = static_cast<std::uint64_t>(recordNumber) * table.RecordLength();
  return table.Network().LockRegion(table.DataFile(), place, locks::kRecordLockLength)
             ? Code::kOk
             : Code::kDosFailure;
}

Code UnlockRecordRegion(SharedTable& table, std::int32_t recordNumber) {
  if (table.Block() == nullptr) return Code::kOk;
  const std::uint64_t place = static_cast<std::uint64_t>(recordNumber) * table.RecordLength();
  return table.Network().UnlockRegion(table.DataFile(), place, locks::kRecordLockLength)
             ? Code::kOk
             : Code::kReleaseReadFailed;
}

}  // namespace isam::net
