#include "isam/net/network_protocol.h"

#include "isam/log/change_log.h"
#include "isam/net/dia_station_area.h"
#include "isam/net/network_codes.h"

namespace isam::net {
namespace {

constexpr std::uint64_t kRecordRegionLength = 4;

dia::StationArea AreaOf(SharedTable& table) {
  return dia::StationArea(table.Network(), table.DiaFile(), table.KeyCount());
}

// Step 4 of a refresh: the DIA file holds a change log (or could not be read as a station area).
int RepairFromLog(SharedTable& table, bool holdingWriteLock) {
  NetworkBlock& block = *table.Block();
  dia::StationArea area = AreaOf(table);
  if (!holdingWriteLock) {
    int result = area.TakeWriteLock();
    if (result != kOk) return result;
  }
  auto fail = [&](int code) {
    if (!holdingWriteLock) area.ReleaseWriteLock();
    return code;
  };
  int result = change_log::Replay(table);
  if (result != kOk) return fail(result);
  const dia::ChangeBits all(table.KeyCount(), true);
  result = ApplyChangeBits(table, all);
  if (result != kOk) return fail(result);
  if (holdingWriteLock && table.SaveMode()) {
    block.broadcastAllPending = true;
  } else {
    result = area.Broadcast(all);
    if (result != kOk) return fail(result);
  }
  if (!holdingWriteLock) {
    result = area.ReleaseWriteLock();
    if (result != kOk) return result;
    result = area.TakeReadLock();
    if (result != kOk) {
      area.ReleaseReadLock();
      return result;
    }
  }
  return kOk;
}

}  // namespace

int ApplyChangeBits(SharedTable& table, const dia::ChangeBits& bits) {
  if (!bits.SomethingChanged()) return kOk;
  NetworkBlock& block = *table.Block();
  if (!table.ReadOnly()) {
    int result = AreaOf(table).ClearOwnSlot();
    if (result != kOk) {
      block.rereadAllPending = true;
      return result;
    }
  }
  for (int header = 0; header <= table.KeyCount(); ++header) {
    if (!bits.Test(header)) continue;
    int result = table.RereadHeader(header);
    if (result != kOk) {
      block.rereadAllPending = true;
      return result;
    }
    ++block.headerRereads[header];
    if (header > 0) {
      table.RaiseRowsAllocated(header);
      table.DropIndexPages(header);
      ++block.pageDrops[header];
    }
  }
  return kOk;
}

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

int Refresh(SharedTable& table, bool holdingWriteLock) {
  NetworkBlock& block = *table.Block();
  dia::StationArea area = AreaOf(table);
  bool valid = false;
  dia::ChangeBits bits;
  int result;
  if (!holdingWriteLock) {
    result = area.TakeReadLock();
    if (result == kOk) result = area.ReadOwnSlot(&valid, &bits);
    if (result != kOk || !valid) area.ReleaseReadLock();
  } else {
    result = area.ReadOwnSlot(&valid, &bits);
  }
  if (result == kDosFailure) return result;
  if (result == kOk && valid) {
    if (block.rereadAllPending) {
      block.rereadAllPending = false;
      bits = dia::ChangeBits(table.KeyCount(), true);
    }
    result = ApplyChangeBits(table, bits);
    // The exit guard only releases a read lock that the entry guard reports as taken.
    if (result != kOk && !holdingWriteLock) area.ReleaseReadLock();
    return result;
  }
  return RepairFromLog(table, holdingWriteLock);
}

int LockTable(SharedTable& table) {
  NetworkBlock* block = table.Block();
  if (block == nullptr || block->noLocking || block->writeLocked) return kOk;
  dia::StationArea area = AreaOf(table);
  int result = area.TakeWriteLock();
  if (result != kOk) return result;
  result = Refresh(table, true);
  if (result == kOk && table.SaveMode()) result = change_log::Reset(table);
  if (result != kOk) {
    area.ReleaseWriteLock();
    return result;
  }
  block->writeLocked = true;
  table.ClearHeaderWrittenFlags();
  return kOk;
}

int UnlockTable(SharedTable& table) {
  NetworkBlock* block = table.Block();
  if (block == nullptr || block->noLocking || !block->writeLocked) return kOk;
  dia::StationArea area = AreaOf(table);
  if (!table.ReadOnly()) {
    if (table.SaveMode()) {
      // Every operation wrote its changes as it went; the others re-read everything.
      block->broadcastAllPending = false;
      int result = area.Broadcast(dia::ChangeBits(table.KeyCount(), true));
      if (result != kOk) return result;
      table.ClearDataHeaderModified();
    } else if (table.Dirty()) {
      const dia::ChangeBits bits = BitsOfWriteLockedPeriod(table);
      int result = table.WriteBackChanges();
      if (result != kOk) return result;
      result = area.Broadcast(bits);
      if (result != kOk) return result;
    }
  }
  int result = area.ReleaseWriteLock();
  if (result != kOk) return result;
  block->writeLocked = false;
  if (table.Network().Active()) table.ClearDirty();
  return kOk;
}

int EnterRead(SharedTable& table) {
  NetworkBlock* block = table.Block();
  if (block == nullptr) return kOk;
  block->temporaryReadLock = false;
  if (block->writeLocked || block->noLocking) return kOk;
  int result = Refresh(table, false);
  if (result == kDosFailure) return kReadLockFailed;
  if (result != kOk) return result;
  block->temporaryReadLock = true;
  return kOk;
}

int LeaveOperation(SharedTable& table) {
  NetworkBlock* block = table.Block();
  if (block == nullptr || !block->temporaryReadLock) return kOk;
  block->temporaryReadLock = false;
  return AreaOf(table).ReleaseReadLock() == kOk ? kOk : kReleaseReadFailed;
}

int LockRecordRegion(SharedTable& table, std::int32_t recordNumber) {
  if (table.Block() == nullptr) return kOk;
  const std::uint64_t place = static_cast<std::uint64_t>(recordNumber) * table.RecordLength();
  return table.Network().LockRegion(table.DataFile(), place, kRecordRegionLength) ? kOk
                                                                                  : kDosFailure;
}

int UnlockRecordRegion(SharedTable& table, std::int32_t recordNumber) {
  if (table.Block() == nullptr) return kOk;
  const std::uint64_t place = static_cast<std::uint64_t>(recordNumber) * table.RecordLength();
  return table.Network().UnlockRegion(table.DataFile(), place, kRecordRegionLength)
             ? kOk
             : kReleaseReadFailed;
}

}  // namespace isam::net
