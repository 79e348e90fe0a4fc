/*
 * Starts and stops an engine, sizes its heap and page stack, and guards table operations at entry
 * and exit. A TableOperation resets the status and checks the handle on construction; Finish then
 * records the result, passes the exit guard, which may still change the error code, and only then
 * reads the outcome. Table operations are refused until InitIsam has succeeded, and the heap and
 * page memory settings take effect only before it. A registry shared by the engines of the process
 * lets one exit handler close the tables still open.
 */
#include "isam/engine.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/runtime.h"
#include "host/text.h"
#include "isam/core/engine_state.h"
#include "isam/net/network_table.h"

namespace isam {
namespace {

// Engines whose tables are closed when the program ends through the run time.
std::vector<Engine*>& ExitRegistry() {
  // A function-local static exists from its first use, so even an Engine constructed during static
  // initialisation finds the registry ready.
  static std::vector<Engine*> engines;
  return engines;
}

void CloseRegisteredEngines() {
  for (Engine* engine : ExitRegistry()) {
    // The run is ending through the run time already: a table that fails to close has nothing
    // left to report to.
    if (engine->Initialised()) static_cast<void>(engine->CloseAllTables());
  }
}

// The entry guard of a table operation; nullptr when the operation may not go on (the status
// says why).
Table* EnterTable(EngineState& state, TableHandle handle, unsigned options,
                  std::uint16_t keyNumber) {
  // The checks run in a fixed order and the first one to fail sets the code: an unknown handle
  // gives kInvalidTable whatever the key number.
  if (!EnterEngine(state)) return nullptr;
  // Only blocks of this engine's open-table list are ever looked into.
  Table* table = state.openTables.Find(handle);
  if (table == nullptr || table->magic != kTableMagic) {
    state.Fail(Code::kInvalidTable);
    return nullptr;
  }
  // A table without a network block needs no write lock and passes.
  if ((options & kGuardWrite) != 0 && table->network != nullptr && !table->network->writeLocked) {
    state.Fail(Code::kNotWriteLocked);
    return nullptr;
  }
  // Key numbers start at 1: with a keyCount of 3, both 0 and 4 are refused.
  if ((options & kGuardKey) != 0 && (keyNumber < 1 || keyNumber > table->keyCount)) {
    state.Fail(Code::kBadKeyNumber);
    return nullptr;
  }
  if (table->network != nullptr) {
    // Cleared for each operation on a networked table, with or without kGuardRead, so that a flag
    // left by an earlier operation is not taken for this one's lock.
    table->network->temporaryReadLock = false;
    if ((options & kGuardRead) != 0) {
      // The read lock comes last, so an operation refused by one of the checks above has not asked
      // for it.
      const Code result = NetworkEnterRead(state, *table);
      if (result != Code::kOk) {
        state.Fail(result);
        return nullptr;
      }
    }
  }
  return table;
}

// The exit guard.
void LeaveTable(EngineState& state, Table& table) {
  // After kInvalidTable the table block is not looked at.
  if (!state.initialised || state.opError == Code::kInvalidTable) return;
  // A read-only table reports the networked code even when it has no network block; for networked
  // tables the next translation does so in any case.
  if (state.opError == Code::kDosFailure && table.readOnly) {
    state.opError = Code::kNetworkedDosFailure;
  }
  if (table.network == nullptr) return;
  if (state.opError == Code::kDosFailure) state.opError = Code::kNetworkedDosFailure;
  // A failed release replaces whatever error the operation itself had set.
  if (NetworkLeave(state, table) != Code::kOk) state.Fail(Code::kReleaseReadFailed);
}

}  // namespace

bool EnterEngine(EngineState& state) {
  state.ResetStatus();
  if (!state.initialised) {
    state.Fail(Code::kNotInitialised);
    return false;
  }
  return true;
}

TableOperation::TableOperation(EngineState& state, TableHandle handle, unsigned options,
                               std::uint16_t keyNumber)
    : state_(state), table_(EnterTable(state, handle, options, keyNumber)) {}

TableOperation::~TableOperation() {
  // A refused operation has no table and skips the exit guard; left_ keeps a finished one from
  // passing it twice.
  if (Entered() && !left_) Leave();
}

void TableOperation::Leave() {
  left_ = true;
  LeaveTable(state_, *table_);
#ifndef NDEBUG
  // Every operation leaves the table's cached pages as the page stack's rules say.
  if (const char* broken = state_.pages.BrokenRule(*table_)) {
    std::fprintf(stderr, "isam: after an operation on %s: %s\n", table_->dataFile.name.c_str(),
                 broken);
    std::abort();
  }
#endif
}

Status TableOperation::Finish(Code result) {
  // The result must be set before Leave, which translates opError. A kOk here does not clear an
  // error already recorded, since SetResult acts only on failures.
  state_.SetResult(result);
  Leave();
  return state_.Outcome();
}

Status TableOperation::FinishClosed(Code result) {
  left_ = true;
  // With no table, Entered() turns false, so nothing reaches for the closed block afterwards.
  table_ = nullptr;
  state_.SetResult(result);
  return state_.Outcome();
}

Engine::Engine() : state_(std::make_unique<EngineState>()) {
  state_->heap.SetSize(kDefaultHeapBytes);
  ExitRegistry().push_back(this);
  static bool handlerRegistered = false;
  // The handler is registered once per process; further engines only join the registry it walks.
  if (!handlerRegistered) {
    host::RegisterExitHandler(&CloseRegisteredEngines);
    handlerRegistered = true;
  }
}

Engine::~Engine() {
  auto& engines = ExitRegistry();
  // Leaving the registry first means the exit handler can no longer reach an engine that is being
  // destroyed.
  engines.erase(std::remove(engines.begin(), engines.end(), this), engines.end());
  if (state_->initialised) {
    // Nobody is left to hear about a table that fails to close.
    static_cast<void>(CloseAllTables());
    state_->ResetStatus();
  }
}

bool Engine::OpOk() const { return state_->opOk; }
Code Engine::OpError() const { return state_->opError; }
isam::ErrorClass Engine::ErrorClass() const { return ClassOf(state_->opError); }
void Engine::SetStationNumber(std::uint16_t station) { state_->network.stationNumber = station; }
std::uint16_t Engine::StationNumber() const { return state_->network.stationNumber; }
std::uint8_t Engine::NetType() const { return state_->network.netType; }
bool Engine::Initialised() const { return state_->initialised; }

std::int32_t Engine::RecordLength(TableHandle handle) const {
  // An unknown handle gives 0 and leaves the status of the last operation untouched, as in the two
  // queries below.
  const Table* table = state_->openTables.Find(handle);
  return table == nullptr ? 0 : table->RecordLength();
}

std::int32_t Engine::NextRecordNumber(TableHandle handle) const {
  const Table* table = state_->openTables.Find(handle);
  if (table == nullptr) return 0;
  const IndexDescriptor& data = table->descriptors[0];
  // With an empty free chain and used at 10 the answer is 11; otherwise the head of the chain is
  // reused first.
  return data.freeHead == kEndOfChain ? data.used + 1 : data.freeHead;
}

std::int32_t Engine::HighestRecordNumber(TableHandle handle) const {
  const Table* table = state_->openTables.Find(handle);
  return table == nullptr ? 0 : table->descriptors[0].used;
}

std::int64_t Engine::FreeHeap() const { return state_->heap.Free(); }
std::int64_t Engine::LargestFreeBlock() const { return state_->heap.LargestBlock(); }
void Engine::SetHeapSize(std::int64_t bytes) {
  // The size is fixed once the engine runs or anything has been taken from the heap; a later call
  // is ignored without an error.
  if (!state_->initialised && state_->pages.Count() == 0 && !state_->varBufferAllocated) {
    state_->heap.SetSize(bytes);
  }
}

void Engine::SetPageStackMemoryLimit(std::int64_t bytes) {
  if (!state_->initialised) state_->pages.SetMemoryLimit(bytes);
}

EngineStatistics Engine::Statistics() const {
  const EngineState& state = *state_;
  EngineStatistics statistics;
  statistics.fileReads = state.files.reads;
  statistics.fileWrites = state.files.writes;
  statistics.pageBuffers = state.pages.Count();
  statistics.pageMemory = state.pages.MemoryInUse();
  statistics.mostPageMemory = state.pages.MostMemoryUsed();
  statistics.openTables = state.openTables.Count();
  state.openTables.ForEach([&](const Table& table) {
    // Only networked tables keep these counters, which are summed over their entries.
    if (table.network == nullptr) return;
    for (std::uint32_t rereads : table.network->headerRereads) statistics.headerRereads += rereads;
    for (std::uint32_t drops : table.network->pageDrops) statistics.pageDrops += drops;
  });
  return statistics;
}

std::int32_t Engine::InitIsam(std::uint8_t netType, std::int32_t keepFree,
                              std::uint16_t /*emsPages: no expanded memory here*/) {
  EngineState& state = *state_;
  // A second call fails but leaves the running engine and its tables as they are.
  if (state.initialised) {
    state.ResetStatus();
    state.Fail(Code::kAlreadyInitialised);
    return 0;
  }
  state.ResetStatus();
  state.openTables.Clear();
  if (!state.network.Start(netType)) {
    state.Fail(Code::kNetworkStartFailed);
    return 0;
  }
  const int buffers = state.pages.Build(state, keepFree);
  if (buffers < kMinPageBuffers) {
    // The buffers that were built are given back and initialised stays false, so the call can be
    // repeated with another keepFree.
    state.pages.Release(state);
    state.Fail(Code::kTooFewPageBuffers);
    return 0;
  }
  state.initialised = true;
  return buffers;
}

Status Engine::ExitIsam() {
  EngineState& state = *state_;
  state.ResetStatus();
  if (!state.initialised) {
    state.Fail(Code::kNotInitialised);
    return state.Outcome();
  }
  // If a table fails to close, the engine stays initialised with its page stack, and the status is
  // the one CloseAllTables set.
  if (!CloseAllTables().ok()) return state.Outcome();
  state.initialised = false;
  state.pages.Release(state);
  // The host's network layer has nothing that could fail to shut down (10315).
  return state.Outcome();
}

Status Engine::CloseAllTables() {
  EngineState& state = *state_;
  if (!EnterEngine(state)) return state.Outcome();
  Code firstFailure = Code::kOk;
  // Closing removes the table from the list, so take the handles first.
  for (TableHandle handle : state.openTables.InOrder()) {
    // One failure does not stop the rest from being closed; the first code is kept aside because
    // later closes set the status anew.
    if (!CloseTable(handle).ok() && firstFailure == Code::kOk) firstFailure = state.opError;
  }
  // Needed because SetResult ignores kOk and would leave the last close's status standing.
  state.ResetStatus();
  state.SetResult(firstFailure);
  return state.Outcome();
}

Status Engine::LockTable(TableHandle handle) {
  EngineState& state = *state_;
  TableOperation operation(state, handle, kGuardNone);
  if (!operation.Entered()) return operation.Refused();
  return operation.Finish(NetworkLockTable(state, operation.table()));
}

Status Engine::UnlockTable(TableHandle handle) {
  EngineState& state = *state_;
  TableOperation operation(state, handle, kGuardNone);
  if (!operation.Entered()) return operation.Refused();
  return operation.Finish(NetworkUnlockTable(state, operation.table()));
}

// Turns an amount of page memory into the keepFree argument of InitIsam. A setting that is
// missing, is not a whole number or is not above zero leaves the default in force.
std::int32_t PageStackKeepFree(Engine& engine) {
  std::int64_t bytes = kDefaultPageStackBytes;
  if (auto setting = host::GetEnvironment("VD_PAGE_STACK_BYTES")) {
    if (auto value = host::ParseWholeNumber(*setting); value && *value > 0) bytes = *value;
  }
  if (bytes < kMinPageBuffers * kPageBufferAndNodeRounded) {
    // The DOS heap's rule decides, and refuses a page stack of fewer than eight buffers.
    engine.SetPageStackMemoryLimit(0);
    // The division gives fewer than kMinPageBuffers here, which InitIsam answers with
    // kTooFewPageBuffers.
    return KeepFreeForPageCount(engine, static_cast<int>(bytes / kPageBufferAndNodeRounded));
  }
  engine.SetPageStackMemoryLimit(bytes);
  // As many buffers as pages of the smallest kind fit in the memory; the limit does the rest.
  constexpr std::int64_t kSmallestPageMemory = page::PageSize(1) + kPageNodeOverheadBytes;
  // Caps the count so that the buffers' total size stays within half of kEightBuffersOnlyBit - 1.
  constexpr std::int64_t kMostBuffers = (kEightBuffersOnlyBit - 1) / kPageBufferAndNodeRounded / 2;
  // The added 1 covers the remainder of the division: if the smallest page took 600 bytes, 100000
  // bytes would give 166 + 1 = 167 buffers.
  return KeepFreeForPageCount(
      engine, static_cast<int>(std::min(bytes / kSmallestPageMemory + 1, kMostBuffers)));
}

// Call it before InitIsam: afterwards SetHeapSize does nothing, and the value returned could fall
// below the reserve or even below zero.
std::int32_t KeepFreeForPageCount(Engine& engine, int pages) {
  // What the heap keeps besides the page stack, for the variable-record buffer and the like.
  constexpr std::int64_t kHeapBesidesPages = 65536;
  // Widened before multiplying, so that a large page count does not overflow int.
  const std::int64_t needed = std::int64_t{pages} * kPageBufferAndNodeRounded;
  // The heap is only ever grown here; a larger one stays as it is, and the surplus goes into the
  // returned value. If 8 pages needed 8000 bytes, a smaller heap would be set to 8000 + 65536 =
  // 73536.
  if (engine.LargestFreeBlock() < needed + kHeapBesidesPages) {
    engine.SetHeapSize(needed + kHeapBesidesPages);
  }
  return static_cast<std::int32_t>(engine.LargestFreeBlock() - needed);
}

}  // namespace isam
