// `vdisam rebuild [--salvage] NAME`: makes a table that a power cut or a killed program damaged
// whole again (isam/table_rebuild.h). The suite's three tables are recognised by their headers
// and rebuilt from the keys of their records; any other table is salvaged from what its old
// index still holds, when asked for with --salvage.
#pragma once

#include <span>
#include <string>

namespace vdisam {

// arguments: what follows "rebuild". Exit code: 0 the table is whole, 1 usage, 2 it could not
// be rebuilt; a stop request before the table is changed leaves it as it was (128 + N).
int RunRebuild(std::span<const std::string> arguments);

}  // namespace vdisam
