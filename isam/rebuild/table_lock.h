// The locks a rebuild holds on a table, and its DIA file. A rebuild takes the table's write lock
// as any station does (the gate, then the whole station area), so that no station reads or
// changes the table meanwhile, and when it is done it tells every station that every header
// changed, so that each re-reads them and drops the pages it holds. It is no station of the
// board itself: its number is 0, whose slot no station reads, so every station from 1 up gets
// the bits. Two rebuilds of one table exclude each other through a lock of their own.
#pragma once

#include <cstdint>
#include <string>

#include "host/file.h"
#include "isam/error_codes.h"
#include "isam/net/network_layer.h"

namespace isam::rebuild {

// One byte of the data file far beyond any record's place, which no station of the board locks.
inline constexpr std::uint64_t kRebuildLockOffset = std::uint64_t{1} << 62;

enum class DiaState { kNone, kFresh, kStationArea, kLog };

class TableLock {
 public:
  TableLock();
  ~TableLock();
  TableLock(const TableLock&) = delete;
  TableLock& operator=(const TableLock&) = delete;

  // data: the table's data file, open read/write. kLockFailed while another rebuild holds it.
  Code LockRebuild(host::File& data);
  // Opens the DIA file if there is one and takes the write lock on it; kLockFailed while another
  // station holds the gate or any part of the station area (after the engine's retries).
  Code TakeWriteLock(const std::string& diaName, int keyCount);

  DiaState State() const { return state_; }
  host::File& Dia() { return dia_; }
  // Cuts the DIA file to its first byte: a change log that could not be replayed must never
  // reach the rebuilt table.
  Code DropLog();
  // Every bit for every station, when the DIA file held a station area or a log when it was
  // found (a fresh one is announced by the next station that opens the table).
  Code AnnounceChange();
  // Releases the write lock and closes the DIA file.
  void Release();

 private:
  NetworkLayer network_;
  host::File dia_;
  int keyCount_ = 0;
  std::uint16_t stationsInFile_ = kHighestStationNumber;
  DiaState state_ = DiaState::kNone;
  bool writeLocked_ = false;
};

}  // namespace isam::rebuild
