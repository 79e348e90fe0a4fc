// The lock and notification steps on one table's DIA file: the gate byte, the write lock (the
// whole station area), the read lock (this station's own slot), reading and clearing the own
// slot, and broadcasting change bits to every other station.
//
// Lock order. Every region lock is exclusive and refused at once when another station holds
// part of it (NetworkLayer::LockRegion); a station never asks for a region it already holds.
//   (1) The gate byte (DIA 0, 1 byte) comes first. It is held while a lock is being taken, for
//       the whole of OpenTable (whose repair of a log found there waits, gate held, until no
//       station holds the station area), and with the write lock.
//   (2) Then the station area (DIA 3 onwards, all slots) for the write lock, kept together with
//       the gate until UnlockTable; or this station's own slot for a read lock, after which the
//       gate is released at once. The write lock thus excludes every reader and writer, a read
//       lock only writers.
//   Before the gate of a write lock comes this programs' turn at it (write_turns.h), a byte past
//   the file's end that the board's programs never lock.
//   (3) Innermost, the record read region (4 bytes at RecNo x L of the data file), taken around
//       the one read of GetRecord inside whatever the operation holds (its read lock, or the
//       write lock).
//   Release runs the other way: record region, then slot or station area, then gate. Attempts:
//   the gate 3 times when writing and 2 when reading, the own slot 2 times, the station area
//   the engine's lock retries (40) plus one. Between two attempts the station waits up to the
//   retry delay (50 ms) for the region, and takes it the moment its holder lets it go
//   (NetworkLayer::LockRegionAfterWait): a refusal still comes after the same attempts and
//   time, a lock that comes free is taken at once.
#pragma once

#include <cstdint>

#include "host/file.h"
#include "isam/error_codes.h"
#include "isam/file/dia_layout.h"
#include "isam/file/network_layer.h"
#include "isam/net/write_turns.h"

namespace isam::dia {

class StationArea {
 public:
  // turn: the table's turn at the write lock (write_turns.h); nullptr for none.
  StationArea(const NetworkLayer& network, host::File& diaFile, int keyCount,
              WriteTurn* turn = nullptr);

  // One attempt.
  bool UnlockGate();
  // Up to lock retries + 1 attempts, each after a wait of up to the retry delay.
  bool LockAreaWithRetries();
  bool UnlockArea();

  // The turn (when there is one), the gate (3 attempts, its waits shortened by the time the
  // turn took) then the whole station area; 10330 when either is refused.
  Code TakeWriteLock();
  // 10340 when either unlock fails; then the turn is kept or handed on.
  Code ReleaseWriteLock();
  // Gate (2 attempts), own slot (2 attempts), gate released again: 10140 when refused, 10341
  // when the gate cannot be released.
  Code TakeReadLock();
  // 10340 when the own slot cannot be unlocked.
  Code ReleaseReadLock();

  // Reads the marker word and, when it marks a station area, the own slot. *valid is false when
  // the DIA file holds a change log instead.
  Code ReadOwnSlot(bool* valid, ChangeBits* bits);
  Code ClearOwnSlot();
  // Writes the marker and ORs the bits into every other station's slot; the own slot becomes
  // zeros and slot 0 keeps its value. With all bits set the old slots are not read.
  Code Broadcast(const ChangeBits& bits);

 private:
  bool LockWithAttempts(std::uint64_t offset, std::uint64_t length, int attempts);
  bool LockGateToWrite(std::uint32_t waitedForTurn);

  void AfterWriteLock(bool refused);

  const NetworkLayer& network_;
  host::File& dia_;
  WriteTurn* turn_;
  int keyCount_;
  std::uint16_t slotSize_;
  std::uint32_t areaLength_;
};

}  // namespace isam::dia
