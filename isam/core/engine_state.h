// One station's engine state behind isam::Engine: the pager's state (files, network settings,
// page stack, modelled heap) with the operation status and the open-table list on top; plus the
// entry and exit guards that every table operation passes through.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "isam/core/open_tables.h"
#include "isam/engine.h"
#include "isam/error_codes.h"
#include "isam/pager/pager.h"
#include "isam/pager/table.h"
#include "isam/status.h"

namespace isam {

struct EngineState : Pager {
  bool opOk = true;
  Code opError = Code::kOk;
  bool initialised = false;
  OpenTables openTables;
  std::vector<std::uint8_t> varBuffer;  // the variable-record work buffer, empty when none
  bool varBufferAllocated = false;

  void ResetStatus() {
    opOk = true;
    opError = Code::kOk;
  }
  void Fail(Code code) {
    opOk = false;
    opError = code;
  }
  // Sets the status from an internal result.
  void SetResult(Code code) {
    if (code != Code::kOk) Fail(code);
  }
  // The status as the operation that ends now returns it.
  Status Outcome() const { return Status(opError); }
};

// The guard options of the table operations.
enum GuardOption : unsigned {
  kGuardNone = 0,
  kGuardWrite = 1,  // a networked table must hold the write lock
  kGuardKey = 2,    // the key number must be 1..key count
  kGuardRead = 4,   // a networked table takes a temporary read lock
};

// Entry guard of the operations that have no table yet (CreateTable, OpenTable,
// CloseAllTables): status reset and the initialised test. False when the operation may not go on.
bool EnterEngine(EngineState& state);

// One table operation between its entry guard and its exit guard. The constructor is the entry
// guard: status reset and the handle, lock and key checks, and the read lock of kGuardRead; when
// it refuses, Entered() is false and Refused() gives the status that says why. Finish sets the
// operation's result and passes the exit guard: error translation for read-only and networked
// tables, the read lock released. An operation left without Finish passes the exit guard too.
class TableOperation {
 public:
  TableOperation(EngineState& state, TableHandle handle, unsigned options,
                 std::uint16_t keyNumber = 0);
  ~TableOperation();
  TableOperation(const TableOperation&) = delete;
  TableOperation& operator=(const TableOperation&) = delete;

  bool Entered() const { return table_ != nullptr; }
  Table& table() const { return *table_; }
  Status Refused() const { return state_.Outcome(); }
  [[nodiscard]] Status Finish(Code result);
  // CloseTable: the table block is gone, so there is no exit guard to pass.
  [[nodiscard]] Status FinishClosed(Code result);

 private:
  void Leave();

  EngineState& state_;
  Table* table_ = nullptr;
  bool left_ = false;
};

}  // namespace isam
