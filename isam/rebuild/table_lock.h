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
#include "isam/file/network_layer.h"

namespace isam::rebuild {

// kRebuildMark: the DIA file holds the mark that a rebuild writes while it puts new files in
// place (see MarkBeingRebuilt), left by one that was killed there: no log to replay.
enum class DiaState { kNone, kFresh, kStationArea, kLog, kRebuildMark };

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
  // Before the rebuild commits and until its new files are in place: the DIA file gets at its
  // marker a word that no change log holds, so that a station holding the table open meets a
  // log that cannot be replayed (10180) at its next use and leaves the table alone, should the
  // rebuild be killed before it is done. (A station that opens the table meanwhile is refused
  // by the data file's dirty flag.)
  Code MarkBeingRebuilt();
  // Undoes the mark: every bit for every station, when the DIA file held a station area, a log
  // or the mark when it was found (which writes the marker of a valid station area again); a
  // fresh DIA file is made fresh again (its next user re-reads every header all the same).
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
