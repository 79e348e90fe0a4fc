// Where the engine's table operations meet the sharing protocol and the change log: the guards'
// read lock, LockTable / UnlockTable, a record's read region, the DIA steps of OpenTable and the
// change-log steps of AddRecord and AddKey. Each returns an engine code (0 = success).
#pragma once

#include <cstdint>
#include <memory>

#include "isam/net/dia_open.h"
#include "isam/net/network_block.h"

namespace isam {

struct EngineState;
struct Table;
struct PageNode;

// A network block for a table opened with Net (nullptr when memory runs out).
std::unique_ptr<NetworkBlock> MakeNetworkBlock(const EngineState& state, int keyCount,
                                               bool noLocking);

int NetworkEnterRead(EngineState& state, Table& table);
int NetworkLeave(EngineState& state, Table& table);
int NetworkLockTable(EngineState& state, Table& table);
int NetworkUnlockTable(EngineState& state, Table& table);
int NetworkLockRecord(EngineState& state, Table& table, std::int32_t recordNumber);
int NetworkUnlockRecord(EngineState& state, Table& table, std::int32_t recordNumber);

// OpenTable, once the data and index files are open: the DIA state, the network block, the
// replay of a log found there and the announcement of a fresh DIA file.
int SettleDiaAtOpen(EngineState& state, Table& table, const dia::OpenPlan& plan, bool net,
                    bool noLocking, bool diaCreated);

// Save mode.
int ResetChangeLog(EngineState& state, Table& table);
int ReplayChangeLog(EngineState& state, Table& table);

}  // namespace isam
