// One station's engine state behind isam::Engine: status, network settings, the open-table list,
// the page stack and the modelled heap; plus the entry and exit guards that every table
// operation passes through.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "isam/btree/page_stack.h"
#include "isam/core/heap_model.h"
#include "isam/core/table.h"
#include "isam/engine.h"
#include "isam/error_codes.h"
#include "isam/file/file_layer.h"
#include "isam/net/network_layer.h"

namespace isam {

struct EngineState {
  bool opOk = true;
  std::int16_t opError = 0;
  bool initialised = false;
  NetworkLayer network;  // NetType, StationNumber, MaxStations, lock retries
  bool noNetwork = true;
  std::vector<std::unique_ptr<Table>> openTables;  // in the order they were opened
  PageStack pages;
  HeapModel heap;
  FileLayer files;
  std::vector<std::uint8_t> varBuffer;  // the variable-record work buffer, empty when none
  bool varBufferAllocated = false;

  void ResetStatus() {
    opOk = true;
    opError = 0;
  }
  // Records a failure; returns the code so that callers can `return state.Fail(code)`.
  int Fail(int code) {
    opOk = false;
    opError = static_cast<std::int16_t>(code);
    return code;
  }
  // Sets the status from an internal result (0 = success).
  void SetResult(int code) {
    if (code != code::kOk) Fail(code);
  }
  bool IsOpenTable(const Table* table) const;
};

// The guard options of the table operations.
enum GuardOption : unsigned {
  kGuardNone = 0,
  kGuardWrite = 1,  // a networked table must hold the write lock
  kGuardKey = 2,    // the key number must be 1..key count
  kGuardRead = 4,   // a networked table takes a temporary read lock
};

// The handle value used by operations that have no table yet.
inline Table* const kNoTable = reinterpret_cast<Table*>(~std::uintptr_t{0});

// Entry guard: status reset and the handle, lock and key checks. False when the operation may
// not go on (the status says why).
bool EnterTable(EngineState& state, Table* handle, unsigned options, std::uint16_t keyNumber = 0);
// Exit guard: error translation for read-only and networked tables, read lock released.
void LeaveTable(EngineState& state, Table* handle);

}  // namespace isam
