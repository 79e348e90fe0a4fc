// The one engine of a VDPOST or VDLOAD run and the start both programs make: MAKEWILD.DAT found
// and read, the node number taken, the engine started as that node's station on the board's
// network type with its page stack, and every table closed whenever the run ends early (a fatal
// error, a run-time I/O failure, a stop).
#pragma once

#include "common/outcome.h"
#include "common/wildcat_config.h"
#include "isam/engine.h"

namespace common {

isam::Engine& ProgramEngine();

// Fills the Wildcat configuration (MAKEWILD.DAT, node number) and starts ProgramEngine(); a
// MAKEWILD.DAT found nowhere and an engine that does not start are fatal errors.
Outcome StartProgramEngine(WildcatConfig* wildcat);

// Closes every table (headers written, dirty flags cleared, locks released) and stops
// ProgramEngine() on the way out of a stopped run: the first failure, ok when it was not started.
[[nodiscard]] isam::Status ShutProgramEngine();

}  // namespace common
