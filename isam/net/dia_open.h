// The DIA steps of opening a table: whether the table needs a DIA file and the gate, opening or
// creating the DIA file, telling its state (new, a valid station area, or a change log left by a
// station that stopped half-way) and settling it before the table is used.
#pragma once

#include <cstdint>
#include <string_view>

#include "host/file.h"
#include "isam/error_codes.h"
#include "isam/file/network_layer.h"
#include "isam/net/network_block.h"

namespace isam::dia {

struct OpenPlan {
  bool shared = false;   // Net on an active network
  bool gateUse = false;  // shared and locking
  bool wanted = false;   // the table needs its DIA file
};

// saveMode as adjusted by OpenTable (read-only, which NoLocking implies, excludes save mode).
OpenPlan PlanOpen(const NetworkLayer& network, bool noLocking, bool saveMode, bool net);

enum class State { kFresh, kClean, kLog };

// Opens the DIA file, creating it (one zero byte) when it is missing and wanted; a missing file
// that is not wanted stays missing (and *dia closed). 10440 for a wanted file missing on a
// read-only open.
Code OpenFile(std::string_view name, const OpenPlan& plan, bool readOnly, host::File* dia,
              bool* created);
// 10355 when another station holds the gate.
Code LockGateAtOpen(const NetworkLayer& network, host::File& dia);
// 10342 when the gate cannot be released.
Code UnlockGateAtOpen(const NetworkLayer& network, host::File& dia);

// The state of a DIA file that is present; 10440 when a read-only open cannot use it.
Code TellState(host::File& dia, bool created, int keyCount, const NetworkLayer& network,
               const OpenPlan& plan, bool readOnly, State* state);

// After the network block exists: replays a log (waiting until no station holds the station
// area), then announces a fresh DIA file to every other station.
Code Settle(SharedTable& table, const OpenPlan& plan, bool net, State state);

}  // namespace isam::dia
