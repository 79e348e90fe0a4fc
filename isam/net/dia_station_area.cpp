#include "isam/net/dia_station_area.h"

#include <algorithm>
#include <vector>

#include "host/dos_error.h"
#include "isam/file/file_layer.h"

namespace isam::dia {
namespace {

// Attempts, with the retry delay between them, at the gate when taking the write lock, and at
// the gate and at the own slot when taking a read lock. The station area itself gets the
// engine's lock retries plus one.
constexpr int kGateAttemptsToWrite = 3;
constexpr int kAttemptsToRead = 2;

}  // namespace

StationArea::StationArea(const NetworkLayer& network, host::File& diaFile, int keyCount,
                         WriteTurn* turn)
    : network_(network),
      dia_(diaFile),
      turn_(turn),
      keyCount_(keyCount),
      slotSize_(SlotSize(keyCount)),
      areaLength_(StationAreaLength(keyCount, network.maxStations)) {}

bool StationArea::LockWithAttempts(std::uint64_t offset, std::uint64_t length, int attempts) {
  if (network_.LockRegion(dia_, offset, length)) return true;
  for (int attempt = 2; attempt <= attempts; ++attempt) {
    if (network_.LockRegionAfterWait(dia_, offset, length)) return true;
  }
  return false;
}

bool StationArea::UnlockGate() { return network_.UnlockRegion(dia_, kGate.offset, kGate.width); }

bool StationArea::LockAreaWithRetries() {
  if (network_.LockRegion(dia_, kStationAreaOffset, areaLength_)) return true;
  for (int retry = 1; retry <= network_.lockRetries; ++retry) {
    if (network_.LockRegionAfterWait(dia_, kStationAreaOffset, areaLength_)) return true;
  }
  return false;
}

bool StationArea::UnlockArea() {
  return network_.UnlockRegion(dia_, kStationAreaOffset, areaLength_);
}

void StationArea::AfterWriteLock(bool refused) {
  if (turn_ != nullptr) WriteTurns(network_, dia_, *turn_).AfterRelease(refused);
}

bool StationArea::LockGateToWrite(std::uint32_t waitedForTurn) {
  if (network_.LockRegion(dia_, kGate.offset, kGate.width)) return true;
  // The waits between the gate's attempts, less the time the turn took: the write lock is
  // refused after no more time than without turns.
  const std::uint32_t delay = network_.lockRetryDelayMilliseconds;
  std::uint32_t left = (kGateAttemptsToWrite - 1) * delay;
  left -= std::min(left, waitedForTurn);
  for (int attempt = 2; attempt <= kGateAttemptsToWrite && left > 0; ++attempt) {
    const std::uint32_t wait = std::min(left, delay);
    if (network_.LockRegionWithin(dia_, kGate.offset, kGate.width, wait)) return true;
    left -= wait;
  }
  return false;
}

Code StationArea::TakeWriteLock() {
  const std::uint32_t waitedForTurn =
      turn_ != nullptr ? WriteTurns(network_, dia_, *turn_).Begin() : 0;
  if (!LockGateToWrite(waitedForTurn)) {
    AfterWriteLock(true);
    return Code::kLockFailed;
  }
  if (!LockAreaWithRetries()) {
    UnlockGate();
    AfterWriteLock(true);
    return Code::kLockFailed;
  }
  return Code::kOk;
}

Code StationArea::ReleaseWriteLock() {
  bool areaReleased = UnlockArea();
  bool gateReleased = UnlockGate();
  AfterWriteLock(false);
  return areaReleased && gateReleased ? Code::kOk : Code::kReleaseFailed;
}

Code StationArea::TakeReadLock() {
  if (!LockWithAttempts(kGate.offset, kGate.width, kAttemptsToRead)) return Code::kDosFailure;
  bool slotLocked =
      LockWithAttempts(SlotOffset(network_.stationNumber, slotSize_), slotSize_, kAttemptsToRead);
  bool gateReleased = UnlockGate();
  if (!slotLocked) return Code::kDosFailure;
  return gateReleased ? Code::kOk : Code::kReleaseReadFailed;
}

Code StationArea::ReleaseReadLock() {
  return network_.UnlockRegion(dia_, SlotOffset(network_.stationNumber, slotSize_), slotSize_)
             ? Code::kOk
             : Code::kReleaseFailed;
}

Code StationArea::ReadOwnSlot(bool* valid, ChangeBits* bits) {
  *valid = false;
  std::uint8_t marker[kMarker.width];
  Code result = ReadExact(dia_, kMarker.offset, marker, sizeof marker);
  if (result != Code::kOk) return result;
  if (!MarksStationArea(marker)) return Code::kOk;
  std::vector<std::uint8_t> slot(slotSize_);
  result = ReadExact(dia_, SlotOffset(network_.stationNumber, slotSize_), slot.data(), slotSize_);
  if (result != Code::kOk) return result;
  *valid = true;
  *bits = ChangeBits::FromBytes(keyCount_, slot);
  return Code::kOk;
}

Code StationArea::ClearOwnSlot() {
  std::vector<std::uint8_t> zeros(slotSize_, 0);
  return WriteExact(dia_, SlotOffset(network_.stationNumber, slotSize_), zeros.data(), slotSize_);
}

Code StationArea::Broadcast(const ChangeBits& bits) {
  StationAreaImage image(keyCount_, network_.maxStations);
  if (!bits.AllOnes()) {
    const host::ByteSpan area = image.Area();
    std::size_t transferred = 0;
    // Old values that cannot be read (a new or cut DIA file) count as zeros.
    if (dia_.ReadAt(kStationAreaOffset, area.data(), area.size(), &transferred) !=
        host::DosError::kOk) {
      std::fill(area.begin(), area.end(), std::uint8_t{0});
    }
  }
  image.SetMarker();
  const auto& pattern = bits.Bytes();
  for (std::uint32_t station = 1; station <= network_.maxStations; ++station) {
    const host::ByteSpan slot = image.Slot(static_cast<std::uint16_t>(station));
    for (std::uint16_t i = 0; i < slotSize_; ++i) {
      slot[i] =
          station == network_.stationNumber ? 0 : static_cast<std::uint8_t>(slot[i] | pattern[i]);
    }
  }
  // The marker goes first with the first piece, so that a broadcast cut short leaves a DIA file
  // that is recognised as needing repair rather than a log of garbage.
  const host::ConstByteSpan bytes = image.Bytes();
  for (std::size_t done = 0; done < bytes.size();) {
    const std::size_t length = std::min<std::size_t>(bytes.size() - done, kBroadcastPiece);
    Code result =
        WriteExact(dia_, StationAreaImage::kFileOffset + done, bytes.data() + done, length);
    if (result != Code::kOk) return result;
    done += length;
  }
  return Code::kOk;
}

}  // namespace isam::dia
