#include "isam/net/network_layer.h"

#include "host/dos_error.h"
#include "host/stop.h"

namespace isam {

// The station number is checked before a field is assigned, so a refused start changes nothing:
// type 1 with station 251 returns false and netType keeps its earlier value.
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

// A stop request ends the wait at once: the remaining attempts follow without waiting, so the
// lock is refused (class 2) at once and the program, which sees the request, stops at its safe
// point instead of retrying. Nothing is held or changed while a lock is being waited for.
void NetworkLayer::WaitBeforeRetry() const {
  static_cast<void>(host::WaitUnlessStopRequested(lockRetryDelayMilliseconds));
}

}  // namespace isam
