// What holds for every outcome of the engine, whatever the files held: the code is one of the
// engine's own, and OpOk() and OpError() say the same as the Status returned.
#pragma once

#include "isam/engine.h"

namespace fuzz_support {

bool IsEngineCode(isam::Code code);

// Checks the outcome of the operation just made on this engine and hands it back.
isam::Status CheckOutcome(const isam::Engine& engine, isam::Status outcome);

}  // namespace fuzz_support
