#include "isam/net/dia_open.h"

#include "host/dos_error.h"
#include "isam/file/dia_layout.h"
#include "isam/file/file_layer.h"
#include "isam/log/change_log.h"
#include "isam/net/dia_station_area.h"

namespace isam::dia {

OpenPlan PlanOpen(const NetworkLayer& network, bool noLocking, bool saveMode, bool net) {
  OpenPlan plan;
  plan.shared = network.Active() && net;
  plan.gateUse = plan.shared && !noLocking;
  plan.wanted = (net && !noLocking) || (!net && saveMode);
  return plan;
}

Code OpenFile(std::string_view name, const OpenPlan& plan, bool readOnly, host::File* dia,
              bool* created) {
  *created = false;
  const host::Access access = readOnly ? host::Access::kReadOnly : host::Access::kReadWrite;
  Code result = CodeFromDos(host::File::Open(name, access, dia), FileOperation::kOpen);
  if (result != Code::kFileNotFound) return result;
  if (!plan.wanted) return Code::kOk;
  if (readOnly) return Code::kReadOnlyNeedsDia;
  // Several stations may find the file missing at once: only one creates it, the others open
  // what it created. A file once created stays, even when this open fails later, because
  // another station may already hold its locks.
  host::File fresh;
  const host::DosError dosCreate = host::File::CreateNew(name, &fresh);
  if (dosCreate == host::DosError::kOk) {
    const std::uint8_t gate = 0;
    result = WriteExact(fresh, kGate.offset, &gate, kGate.width);
    const Code closed = CodeFromDos(fresh.Close(), FileOperation::kClose);
    if (result == Code::kOk) result = closed;
    if (result != Code::kOk) return result;
    *created = true;
  } else if (!host::FileExists(name)) {
    return CodeFromDos(dosCreate, FileOperation::kCreate);
  }
  return CodeFromDos(host::File::Open(name, access, dia), FileOperation::kOpen);
}

Code LockGateAtOpen(const NetworkLayer& network, host::File& dia) {
  return network.LockRegion(dia, kGate.offset, kGate.width) ? Code::kOk : Code::kOpenGateFailed;
}

Code UnlockGateAtOpen(const NetworkLayer& network, host::File& dia) {
  return network.UnlockRegion(dia, kGate.offset, kGate.width) ? Code::kOk
                                                              : Code::kReleaseGateFailed;
}

Code TellState(host::File& dia, bool created, int keyCount, const NetworkLayer& network,
               const OpenPlan& plan, bool readOnly, State* state) {
  if (created) {
    *state = State::kFresh;
  } else {
    std::uint64_t size = 0;
    const Code result = CodeFromDos(dia.Size(&size), FileOperation::kOther);
    if (result != Code::kOk) return result;
    // An empty file holds no change log either: a writer's replay of it would change nothing.
    // Only a station area with a slot for every station of this network is clean; anything
    // else, a rebuild's mark included, goes to the replay, which refuses what is no log.
    const DiaState found = ClassifyDia(dia, size, keyCount);
    if (found.content == DiaContent::kFresh) {
      *state = State::kFresh;
    } else if (found.content == DiaContent::kStationArea &&
               found.slots == static_cast<std::uint64_t>(network.maxStations) + 1) {
      *state = State::kClean;
    } else {
      *state = State::kLog;
    }
  }
  if (readOnly && (*state == State::kLog || (*state == State::kFresh && plan.wanted))) {
    return Code::kReadOnlyNeedsDia;
  }
  return Code::kOk;
}

Code Settle(SharedTable& table, const OpenPlan& plan, bool net, State state) {
  StationArea area(table.Network(), table.DiaFile(), table.KeyCount());
  if (state == State::kLog) {
    if (plan.gateUse) {
      // A writer that is still working holds the area; its log is not ours to undo.
      if (!area.LockAreaWithRetries()) return Code::kDosFailure;
      area.UnlockArea();
    }
    Code result = change_log::Replay(table);
    if (result != Code::kOk) return result;
    state = State::kFresh;
  }
  // A read-only table (NoLocking) cannot write the station area; the next station that opens
  // the table for writing announces it.
  if (net && state == State::kFresh && !table.ReadOnly()) {
    Code result = area.Broadcast(ChangeBits(table.KeyCount(), true));
    if (result != Code::kOk) return result;
  }
  if (table.SaveMode() && !table.Network().Active()) {
    Code result = FlushFile(table.DiaFile());
    if (result != Code::kOk) return result;
  }
  return Code::kOk;
}

}  // namespace isam::dia
