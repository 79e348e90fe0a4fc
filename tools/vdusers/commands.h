// The commands of vdusers, each run to its outcome: list and show read the door's user database,
// add, set and credit change one account under the table's write lock (or, with --dry-run, only
// read it and show what the change would make of the account).
#pragma once

#include "tools/vdusers/command_line.h"
#include "tools/vdusers/outcome.h"

namespace vdusers {

Outcome RunCommand(const Request& request);

}  // namespace vdusers
