#include "isam/net/network_layer.h"

#include "host/clock.h"
#include "host/dos_error.h"

namespace isam {

bool NetworkLayer::Start(std::uint8_t type) {
  switch (type) {
    case kNetTypeNone:
      netType = kNetTypeNone;
      stationNumber = 0;
      maxStations = 0;
      temporaryConditionHook = false;
      return true;
    case kNetTypeNetWare:
      // The connection number is the station number the caller chose; the server's connection
      // limit is the same 250 the protocol caps it at.
      if (stationNumber < 1 || stationNumber > kHighestStationNumber) return false;
      netType = kNetTypeNetWare;
      maxStations = kHighestStationNumber;
      temporaryConditionHook = false;
      return true;
    case kNetTypeDosSharing:
      if (stationNumber < 1 || stationNumber > kHighestStationNumber) return false;
      netType = kNetTypeDosSharing;
      maxStations = kHighestStationNumber;
      temporaryConditionHook = true;
      return true;
    default:
      return false;
  }
}

void NetworkLayer::Stop() { temporaryConditionHook = false; }

bool NetworkLayer::LockRegion(host::File& file, std::uint64_t offset,
                              std::uint64_t length) const {
  if (!Active()) return true;
  return file.LockRegion(offset, length) == host::DosError::kOk;
}

bool NetworkLayer::UnlockRegion(host::File& file, std::uint64_t offset,
                                std::uint64_t length) const {
  if (!Active()) return true;
  return file.UnlockRegion(offset, length) == host::DosError::kOk;
}

void NetworkLayer::WaitBeforeRetry() const { host::DelayMilliseconds(lockRetryDelayMilliseconds); }

}  // namespace isam
