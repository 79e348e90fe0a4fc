#include "isam/net/dia_station_area.h"

#include <algorithm>
#include <vector>

#include "host/dos_error.h"

namespace isam::dia {

StationArea::StationArea(const NetworkLayer& network, host::File& diaFile, int keyCount)
    : network_(network),
      dia_(diaFile),
      keyCount_(keyCount),
      slotSize_(SlotSize(keyCount)),
      areaLength_(StationAreaLength(keyCount, network.maxStations)) {}

bool StationArea::LockWithAttempts(std::uint64_t offset, std::uint64_t length, int attempts) {
  for (int attempt = 1;; ++attempt) {
    if (network_.LockRegion(dia_, offset, length)) return true;
    if (attempt >= attempts) return false;
    network_.WaitBeforeRetry();
  }
}

bool StationArea::LockGate() { return network_.LockRegion(dia_, kGateOffset, kGateLength); }

bool StationArea::UnlockGate() { return network_.UnlockRegion(dia_, kGateOffset, kGateLength); }

bool StationArea::LockAreaWithRetries() {
  for (int attempt = 0;; ++attempt) {
    if (network_.LockRegion(dia_, kStationAreaOffset, areaLength_)) return true;
    network_.WaitBeforeRetry();
    if (attempt >= network_.lockRetries) return false;
  }
}

bool StationArea::UnlockArea() {
  return network_.UnlockRegion(dia_, kStationAreaOffset, areaLength_);
}

Code StationArea::TakeWriteLock() {
  if (!LockWithAttempts(kGateOffset, kGateLength, 3)) return Code::kLockFailed;
  if (!LockAreaWithRetries()) {
    UnlockGate();
    return Code::kLockFailed;
  }
  return Code::kOk;
}

Code StationArea::ReleaseWriteLock() {
  bool areaReleased = UnlockArea();
  bool gateReleased = UnlockGate();
  return areaReleased && gateReleased ? Code::kOk : Code::kReleaseFailed;
}

Code StationArea::TakeReadLock() {
  if (!LockWithAttempts(kGateOffset, kGateLength, 2)) return Code::kDosFailure;
  bool slotLocked = LockWithAttempts(SlotOffset(network_.stationNumber, slotSize_), slotSize_, 2);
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
  std::uint8_t marker[2];
  Code result = ReadExact(dia_, kMarkerOffset, marker, sizeof marker);
  if (result != Code::kOk) return result;
  if (GetWord(marker) != kStationAreaMarker) return Code::kOk;
  std::vector<std::uint8_t> slot(slotSize_);
  result = ReadExact(dia_, SlotOffset(network_.stationNumber, slotSize_), slot.data(), slotSize_);
  if (result != Code::kOk) return result;
  *valid = true;
  *bits = ChangeBits::FromBytes(keyCount_, slot.data());
  return Code::kOk;
}

Code StationArea::ClearOwnSlot() {
  std::vector<std::uint8_t> zeros(slotSize_, 0);
  return WriteExact(dia_, SlotOffset(network_.stationNumber, slotSize_), zeros.data(), slotSize_);
}

Code StationArea::Broadcast(const ChangeBits& bits) {
  // Marker word followed by the whole station area, built in memory and written in pieces.
  std::vector<std::uint8_t> image(2 + areaLength_, 0);
  if (!bits.AllOnes()) {
    std::size_t transferred = 0;
    // Old values that cannot be read (a new or cut DIA file) count as zeros.
    if (dia_.ReadAt(kStationAreaOffset, image.data() + 2, areaLength_, &transferred) !=
        host::DosError::kOk) {
      std::fill(image.begin(), image.end(), 0);
    }
  }
  PutWord(image.data(), kStationAreaMarker);
  const auto& pattern = bits.Bytes();
  for (std::uint32_t station = 1; station <= network_.maxStations; ++station) {
    std::uint8_t* slot = image.data() + 2 + static_cast<std::size_t>(station) * slotSize_;
    for (std::uint16_t i = 0; i < slotSize_; ++i) {
      slot[i] = station == network_.stationNumber ? 0 : static_cast<std::uint8_t>(slot[i] | pattern[i]);
    }
  }
  // The marker goes first with the first piece, so that a broadcast cut short leaves a DIA file
  // that is recognised as needing repair rather than a log of garbage.
  for (std::size_t done = 0; done < image.size();) {
    std::size_t length = std::min<std::size_t>(image.size() - done, kBroadcastPiece);
    Code result = WriteExact(dia_, kMarkerOffset + done, image.data() + done, length);
    if (result != Code::kOk) return result;
    done += length;
  }
  return Code::kOk;
}

}  // namespace isam::dia
