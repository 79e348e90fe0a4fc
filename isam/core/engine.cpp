#include "isam/engine.h"

#include <algorithm>
#include <string>

#include "host/runtime.h"
#include "host/text.h"
#include "isam/core/engine_state.h"
#include "isam/net/network_table.h"

namespace isam {
namespace {

// Engines whose tables are closed when the program ends through the run time.
std::vector<Engine*>& ExitRegistry() {
  static std::vector<Engine*> engines;
  return engines;
}

void CloseRegisteredEngines() {
  for (Engine* engine : ExitRegistry()) {
    if (engine->Initialised()) engine->CloseAllTables();
  }
}

// The file layer maps sharing conflicts to 10140 while the network's hook is installed.
bool StartNetwork(EngineState& state, std::uint8_t netType) {
  const bool started = state.network.Start(netType);
  state.files.temporaryConditionHook = state.network.temporaryConditionHook;
  return started;
}

bool StopNetwork(EngineState& state) {
  state.network.Stop();
  state.files.temporaryConditionHook = state.network.temporaryConditionHook;
  return true;
}

}  // namespace

bool EngineState::IsOpenTable(const Table* table) const {
  for (const auto& open : openTables) {
    if (open.get() == table) return true;
  }
  return false;
}

bool EnterTable(EngineState& state, Table* handle, unsigned options, std::uint16_t keyNumber) {
  state.ResetStatus();
  if (!state.initialised) {
    state.Fail(code::kNotInitialised);
    return false;
  }
  if (handle == nullptr) {
    state.Fail(code::kInvalidTable);
    return false;
  }
  if (handle == kNoTable) return true;
  // Only blocks of this engine's open-table list are ever looked into.
  if (!state.IsOpenTable(handle) || handle->magic != kTableMagic) {
    state.Fail(code::kInvalidTable);
    return false;
  }
  if ((options & kGuardWrite) != 0 && handle->network != nullptr &&
      !handle->network->writeLocked) {
    state.Fail(code::kNotWriteLocked);
    return false;
  }
  if ((options & kGuardKey) != 0 && (keyNumber < 1 || keyNumber > handle->keyCount)) {
    state.Fail(code::kBadKeyNumber);
    return false;
  }
  if (handle->network != nullptr) {
    handle->network->temporaryReadLock = false;
    if ((options & kGuardRead) != 0) {
      const int result = NetworkEnterRead(state, *handle);
      if (result != code::kOk) {
        state.Fail(result);
        return false;
      }
    }
  }
  return true;
}

void LeaveTable(EngineState& state, Table* handle) {
  if (!state.initialised || state.opError == code::kInvalidTable) return;
  if (handle == kNoTable || handle == nullptr) return;
  if (state.opError == code::kDosFailure && handle->readOnly) {
    state.opError = code::kNetworkedDosFailure;
  }
  if (handle->network == nullptr) return;
  if (state.opError == code::kDosFailure) state.opError = code::kNetworkedDosFailure;
  if (NetworkLeave(state, *handle) != code::kOk) state.Fail(code::kReleaseReadFailed);
}

Engine::Engine() : state_(std::make_unique<EngineState>()) {
  state_->heap.SetSize(kDefaultHeapBytes);
  ExitRegistry().push_back(this);
  static bool handlerRegistered = false;
  if (!handlerRegistered) {
    host::RegisterExitHandler(&CloseRegisteredEngines);
    handlerRegistered = true;
  }
}

Engine::~Engine() {
  auto& engines = ExitRegistry();
  engines.erase(std::remove(engines.begin(), engines.end(), this), engines.end());
  if (state_->initialised) {
    CloseAllTables();
    state_->ResetStatus();
  }
}

bool Engine::OpOk() const { return state_->opOk; }
std::int16_t Engine::OpError() const { return state_->opError; }
std::uint16_t Engine::ErrorClass() const { return code::ClassOf(state_->opError); }
void Engine::SetStationNumber(std::uint16_t station) { state_->network.stationNumber = station; }
std::uint16_t Engine::StationNumber() const { return state_->network.stationNumber; }
std::uint8_t Engine::NetType() const { return state_->network.netType; }
bool Engine::Initialised() const { return state_->initialised; }

std::int32_t Engine::RecordLength(TableHandle handle) const {
  if (handle == nullptr || !state_->IsOpenTable(handle)) return 0;
  return handle->RecordLength();
}

std::int64_t Engine::FreeHeap() const { return state_->heap.Free(); }
std::int64_t Engine::LargestFreeBlock() const { return state_->heap.LargestBlock(); }
void Engine::SetHeapSize(std::int64_t bytes) {
  if (!state_->initialised && state_->pages.Count() == 0 && !state_->varBufferAllocated) {
    state_->heap.SetSize(bytes);
  }
}

std::int32_t Engine::InitIsam(std::uint8_t netType, std::int32_t keepFree,
                              std::uint16_t /*emsPages: no expanded memory here*/) {
  EngineState& state = *state_;
  if (state.initialised) {
    state.ResetStatus();
    state.Fail(code::kAlreadyInitialised);
    return 0;
  }
  state.ResetStatus();
  state.openTables.clear();
  if (!StartNetwork(state, netType)) {
    state.Fail(code::kNetworkStartFailed);
    return 0;
  }
  state.noNetwork = netType == 0;
  const int buffers = state.pages.Build(state, keepFree);
  if (buffers < kMinPageBuffers) {
    state.pages.Release(state);
    state.Fail(code::kTooFewPageBuffers);
    StopNetwork(state);
    return 0;
  }
  state.initialised = true;
  return buffers;
}

void Engine::ExitIsam() {
  EngineState& state = *state_;
  state.ResetStatus();
  if (!state.initialised) {
    state.Fail(code::kNotInitialised);
    return;
  }
  CloseAllTables();
  if (!state.opOk) return;
  state.initialised = false;
  state.pages.Release(state);
  if (!StopNetwork(state)) state.Fail(code::kNetworkStopFailed);
}

void Engine::CloseAllTables() {
  EngineState& state = *state_;
  if (!EnterTable(state, kNoTable, kGuardNone)) return;
  int firstFailure = code::kOk;
  // Closing removes the table from the list, so take the handles first.
  std::vector<Table*> tables;
  for (auto& table : state.openTables) tables.push_back(table.get());
  for (Table* table : tables) {
    TableHandle handle = table;
    CloseTable(handle);
    if (!state.opOk && firstFailure == code::kOk) firstFailure = state.opError;
  }
  state.ResetStatus();
  state.SetResult(firstFailure);
}

void Engine::LockTable(TableHandle handle) {
  EngineState& state = *state_;
  if (!EnterTable(state, handle, kGuardNone)) return;
  state.SetResult(NetworkLockTable(state, *handle));
  LeaveTable(state, handle);
}

void Engine::UnlockTable(TableHandle handle) {
  EngineState& state = *state_;
  if (!EnterTable(state, handle, kGuardNone)) return;
  state.SetResult(NetworkUnlockTable(state, *handle));
  LeaveTable(state, handle);
}

std::int32_t PageStackKeepFree(Engine& engine) {
  std::int64_t bytes = 30000;
  if (auto setting = host::GetEnvironment("VD_PAGE_STACK_BYTES")) {
    if (auto value = host::ParseWholeNumber(*setting); value && *value > 0) bytes = *value;
  }
  // The modelled heap always leaves room for the page stack asked for and the rest of the run.
  const std::int64_t needed = bytes + Engine::kDefaultHeapBytes;
  if (engine.LargestFreeBlock() < needed) engine.SetHeapSize(needed);
  const std::int64_t keepFree = engine.LargestFreeBlock() - bytes;
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(keepFree, 0, 0x3FFFFFFF));
}

std::int32_t KeepFreeForPageCount(Engine& engine, int pages) {
  const std::int64_t needed = std::int64_t{pages} * kPageBufferAndNodeRounded;
  if (engine.LargestFreeBlock() < needed + 65536) engine.SetHeapSize(needed + 65536);
  return static_cast<std::int32_t>(engine.LargestFreeBlock() - needed);
}

}  // namespace isam
