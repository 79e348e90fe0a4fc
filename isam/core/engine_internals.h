// For tests of the engine's insides only: the state behind an Engine and the table block behind
// a handle. Programs, tools and benchmarks go through the public headers.
#pragma once

#include "isam/core/engine_state.h"
#include "isam/engine.h"
#include "isam/pager/table.h"

namespace isam {

struct EngineInternals {
  static EngineState& State(Engine& engine) { return *engine.state_; }
  // nullptr when the handle names no open table.
  static Table* TableOf(Engine& engine, TableHandle handle) {
    return engine.state_->openTables.Find(handle);
  }
};

}  // namespace isam
