#include "isam/net/dia_open.h"

#include "host/dos_error.h"
#include "isam/log/change_log.h"
#include "isam/net/dia_layout.h"
#include "isam/net/dia_station_area.h"
#include "isam/net/network_codes.h"

namespace isam::dia {

OpenPlan PlanOpen(const NetworkLayer& network, bool noLocking, bool saveMode, bool net) {
  OpenPlan plan;
  plan.shared = network.Active() && net;
  plan.gateUse = plan.shared && !noLocking;
  plan.wanted = (net && !noLocking) || (!net && saveMode);
  return plan;
}

int OpenCodeFromDos(host::DosError dosError) {
  switch (dosError) {
    case host::DosError::kOk: return net::kOk;
    case host::DosError::kFileNotFound:
    case host::DosError::kPathNotFound: return net::kFileNotFound;
    case host::DosError::kTooManyOpenFiles: return net::kTooManyOpenFiles;
    case host::DosError::kInvalidAccess: return net::kInvalidAccess;
    default: return net::EngineCodeFromDos(dosError) == net::kDriveNotReady ? net::kDriveNotReady
                                                                             : net::kDosFailure;
  }
}

int CreateCodeFromDos(host::DosError dosError) {
  switch (dosError) {
    case host::DosError::kOk: return net::kOk;
    case host::DosError::kPathNotFound: return net::kCreatePathNotFound;
    case host::DosError::kTooManyOpenFiles: return net::kTooManyOpenFiles;
    default: return net::EngineCodeFromDos(dosError) == net::kDriveNotReady ? net::kDriveNotReady
                                                                             : net::kDosFailure;
  }
}

int OpenFile(std::string_view name, const OpenPlan& plan, bool readOnly, host::File* dia,
             bool* created, bool* present) {
  *created = false;
  *present = true;
  const host::Access access = readOnly ? host::Access::kReadOnly : host::Access::kReadWrite;
  int result = OpenCodeFromDos(host::File::Open(name, access, dia));
  if (result != net::kFileNotFound) return result;
  if (!plan.wanted) {
    *present = false;
    return net::kOk;
  }
  if (readOnly) return net::kReadOnlyNeedsDia;
  // Several stations may find the file missing at once: only one creates it, the others open
  // what it created. A file once created stays, even when this open fails later, because
  // another station may already hold its locks.
  host::File fresh;
  const host::DosError dosCreate = host::File::CreateNew(name, &fresh);
  if (dosCreate == host::DosError::kOk) {
    const std::uint8_t gate = 0;
    result = WriteExact(fresh, kGateOffset, &gate, 1);
    int closed = net::EngineCodeFromDos(fresh.Close());
    if (result == net::kOk) result = closed;
    if (result != net::kOk) return result;
    *created = true;
  } else if (!host::FileExists(name)) {
    return CreateCodeFromDos(dosCreate);
  }
  return OpenCodeFromDos(host::File::Open(name, access, dia));
}

int LockGateAtOpen(const NetworkLayer& network, host::File& dia) {
  return network.LockRegion(dia, kGateOffset, kGateLength) ? net::kOk : net::kOpenGateFailed;
}

int UnlockGateAtOpen(const NetworkLayer& network, host::File& dia) {
  return network.UnlockRegion(dia, kGateOffset, kGateLength) ? net::kOk
                                                             : net::kReleaseGateFailed;
}

int TellState(host::File& dia, bool created, int keyCount, const NetworkLayer& network,
              const OpenPlan& plan, bool readOnly, State* state) {
  if (created) {
    *state = State::kFresh;
  } else {
    std::uint64_t size = 0;
    int result = net::EngineCodeFromDos(dia.Size(&size));
    if (result != net::kOk) return result;
    std::uint8_t marker[2] = {0, 0};
    if (size == kFreshSize) {
      *state = State::kFresh;
    } else if (size == ValidSize(keyCount, network.maxStations) &&
               ReadExact(dia, kMarkerOffset, marker, sizeof marker) == net::kOk &&
               GetWord(marker) == kStationAreaMarker) {
      *state = State::kClean;
    } else {
      *state = State::kLog;
    }
  }
  if (readOnly && (*state == State::kLog || (*state == State::kFresh && plan.wanted))) {
    return net::kReadOnlyNeedsDia;
  }
  return net::kOk;
}

int Settle(SharedTable& table, const OpenPlan& plan, bool net, State state) {
  StationArea area(table.Network(), table.DiaFile(), table.KeyCount());
  if (state == State::kLog) {
    if (plan.gateUse) {
      // A writer that is still working holds the area; its log is not ours to undo.
      if (!area.LockAreaWithRetries()) return net::kDosFailure;
      area.UnlockArea();
    }
    int result = change_log::Replay(table);
    if (result != net::kOk) return result;
    state = State::kFresh;
  }
  // A read-only table (NoLocking) cannot write the station area; the next station that opens
  // the table for writing announces it.
  if (net && state == State::kFresh && !table.ReadOnly()) {
    int result = area.Broadcast(ChangeBits(table.KeyCount(), true));
    if (result != net::kOk) return result;
  }
  if (table.SaveMode() && !table.Network().Active()) {
    int result = Flush(table.DiaFile());
    if (result != net::kOk) return result;
  }
  return net::kOk;
}

}  // namespace isam::dia
