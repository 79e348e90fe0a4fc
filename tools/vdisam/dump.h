// `vdisam check` and `vdisam dump`: the table's soundness, its headers and its contents.
#pragma once

#include <string_view>

#include "common/outcome.h"

namespace vdisam {

// The first 20 problems of a damaged table, how many more there are, and the repair command;
// all: every problem.
int RunCheck(std::string_view tableName, bool all);
// index 0 dumps the headers and the live records. Done with exit code 0, or 2 when the table
// could not be read; a stop taken between two lines.
common::Outcome RunDump(std::string_view tableName, int index);

}  // namespace vdisam
