/*
 * Checks the station's identity once, then forwards region locks to the host file and reduces its
 * DOS error codes to true or false. Start sets the netType that Active() tests, so until it
 * succeeds with a network type the lock calls return without touching the file. No held region is
 * recorded here.
 */
#include "isam/file/network_layer.h"

#include "host/dos_error.h"

namespace isam {

bool NetworkLayer::Start(std::uint8_t type) {
  switch (type) {
    case kNetTypeNone:
      netType = kNetTypeNone;
      // Clears the caller's number too, so a later start with type 1 or 2 is refused until a
      // number in 1..250 is set again.
      stationNumber = 0;
      maxStations = 0;
      return true;
    case kNetTypeNetWare:
      // The connection number is the station number the caller chose; the server's connection
      // limit is the same 250 the protocol caps it at.
      if (stationNumber < 1 || stationNumber > kHighestStationNumber) return false;
      netType = kNetTypeNetWare;
      maxStations = kHighestStationNumber;
      return true;
    case kNetTypeDosSharing:
      if (stationNumber < 1 || stationNumber > kHighestStationNumber) return false;
      netType = kNetTypeDosSharing;
      maxStations = kHighestStationNumber;
      return true;
    default:
      return false;
  }
}

bool NetworkLayer::LockRegion(host::File& file, std::uint64_t offset, std::uint64_t length) const {
  if (!Active()) return true;
  // Any host error gives false, not only a conflict.
  return file.LockRegion(offset, length) == host::DosError::kOk;
}

bool NetworkLayer::UnlockRegion(host::File& file, std::uint64_t offset,
                                std::uint64_t length) const {
  if (!Active()) return true;
  return file.UnlockRegion(offset, length) == host::DosError::kOk;
}

bool NetworkLayer::LockRegionAfterWait(host::File& file, std::uint64_t offset,
                                       std::uint64_t length) const {
  // One wait, 50 ms by default; lockRetries plays no part here.
  return LockRegionWithin(file, offset, length, lockRetryDelayMilliseconds);
}

bool NetworkLayer::LockRegionWithin(host::File& file, std::uint64_t offset, std::uint64_t length,
                                    std::uint32_t milliseconds) const {
  if (!Active()) return true;
  return file.LockRegionWithin(offset, length, milliseconds) == host::DosError::kOk;
}

bool NetworkLayer::FindRegionHolder(host::File& file, std::uint64_t offset, std::uint64_t length,
                                    std::uint64_t* heldAt) const {
  if (!Active()) return false;
  bool held = false;
  // A failed query also gives false, so heldAt is meaningful only after true.
  return file.FindRegionHolder(offset, length, &held, heldAt) == host::DosError::kOk && held;
}

}  // namespace isam
