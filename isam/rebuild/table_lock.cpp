#include "isam/rebuild/table_lock.h"

#include "isam/file/dia_layout.h"
#include "isam/file/file_layer.h"
#include "isam/file/lock_map.h"
#include "isam/net/dia_station_area.h"

namespace isam::rebuild {
namespace {

// Not a station of the board: no station number is 0, so a broadcast reaches them all.
constexpr std::uint16_t kRebuildStation = 0;

// The highest station a valid station area has a slot for; the board's 250 otherwise. A file
// whose size cannot be read is taken as fresh; a station area with fewer than two slots or more
// than the board has stations, as a log.
std::uint16_t MaxStationsOf(host::File& dia, int keyCount, DiaState* state) {
  std::uint64_t size = 0;
  if (dia.Size(&size) != host::DosError::kOk) {
    *state = DiaState::kFresh;
    return kHighestStationNumber;
  }
  const dia::DiaState found = dia::ClassifyDia(dia, size, keyCount);
  switch (found.content) {
    case dia::DiaContent::kFresh:
      *state = DiaState::kFresh;
      return kHighestStationNumber;
    case dia::DiaContent::kRebuildMark:
      *state = DiaState::kRebuildMark;
      return kHighestStationNumber;
    case dia::DiaContent::kStationArea:
      if (found.slots >= 2 && found.slots - 1 <= kHighestStationNumber) {
        *state = DiaState::kStationArea;
        return static_cast<std::uint16_t>(found.slots - 1);
      }
      break;
    case dia::DiaContent::kChangeLog:
      break;
  }
  *state = DiaState::kLog;
  return kHighestStationNumber;
}

}  // namespace

TableLock::TableLock() {
  // The board's DOS file sharing; the locks are the host's region locks for either network.
  network_.netType = kNetTypeDosSharing;
  network_.stationNumber = kRebuildStation;
  network_.maxStations = kHighestStationNumber;
}

TableLock::~TableLock() { Release(); }

Code TableLock::LockRebuild(host::File& data) {
  const host::DosError locked = data.LockRegion(locks::kRebuildLockOffset, 1);
  if (locked == host::DosError::kLockViolation) return Code::kLockFailed;
  return CodeFromDos(locked, FileOperation::kOther);
}

Code TableLock::TakeWriteLock(const std::string& diaName, int keyCount) {
  keyCount_ = keyCount;
  if (!host::FileExists(diaName)) {
    state_ = DiaState::kNone;
    return Code::kOk;
  }
  Code result =
      CodeFromDos(host::File::Open(diaName, host::Access::kReadWrite, &dia_), FileOperation::kOpen);
  if (result != Code::kOk) return result;
  // The lock covers the slots of all 250 stations there can be, whatever the file holds.
  dia::StationArea area(network_, dia_, keyCount);
  result = area.TakeWriteLock();
  writeLocked_ = result == Code::kOk;
  // What the file holds is read under the lock: a station may have finished with it meanwhile.
  if (writeLocked_) stationsInFile_ = MaxStationsOf(dia_, keyCount, &state_);
  return result;
}

Code TableLock::DropLog() { return TruncateFile(dia_, dia::kFreshSize); }

Code TableLock::MarkBeingRebuilt() {
  if (state_ == DiaState::kNone) return Code::kOk;
  std::uint8_t word[dia::kMarker.width];
  host::PutWord(word, 0, dia::kRebuildMark);
  Code result = WriteExact(dia_, dia::kMarker.offset, word, sizeof word);
  if (result == Code::kOk) result = FlushFile(dia_);
  return result;
}

Code TableLock::AnnounceChange() {
  if (state_ == DiaState::kNone) return Code::kOk;
  if (state_ == DiaState::kFresh) {
    Code result = TruncateFile(dia_, dia::kFreshSize);
    if (result == Code::kOk) result = FlushFile(dia_);
    return result;
  }
  NetworkLayer announcing = network_;
  announcing.maxStations = stationsInFile_;
  dia::StationArea area(announcing, dia_, keyCount_);
  Code result = area.Broadcast(dia::ChangeBits(keyCount_, true));
  if (result == Code::kOk) result = FlushFile(dia_);
  return result;
}

void TableLock::Release() {
  if (writeLocked_) {
    dia::StationArea area(network_, dia_, keyCount_);
    // The locks die with the file, which closes below, if the release itself fails.
    static_cast<void>(area.ReleaseWriteLock());
    writeLocked_ = false;
  }
  if (dia_.IsOpen()) static_cast<void>(dia_.Close());
}

}  // namespace isam::rebuild
