// The commands of vdfiles, one file each; every one answers the run's exit code, or the problem
// that ended it, and leaves both tables closed.
#pragma once

#include <variant>

#include "tools/vdfiles/problem.h"
#include "tools/vdfiles/run_context.h"

namespace vdfiles {

using CommandResult = std::variant<int, Problem>;

// check: 0 nothing found, 1 findings, 2 the check could not run.
[[nodiscard]] CommandResult RunCheck(RunContext& context);
[[nodiscard]] CommandResult RunStats(RunContext& context);
// The changing commands: 0 done, 1 nothing matched, a refusal or an entry left alone, 2 failure.
[[nodiscard]] CommandResult RunRemove(RunContext& context);
[[nodiscard]] CommandResult RunMove(RunContext& context);
[[nodiscard]] CommandResult RunDescribe(RunContext& context);
[[nodiscard]] CommandResult RunRestore(RunContext& context);
// add: 0 every file added or already listed, 1 some skipped, 2 failure.
[[nodiscard]] CommandResult RunAdd(RunContext& context);
// export: 0 done, 2 failure.
[[nodiscard]] CommandResult RunExport(RunContext& context);
// dupes: 0 none found, 1 some, 2 the directories could not be read.
[[nodiscard]] CommandResult RunDupes(RunContext& context);

}  // namespace vdfiles
