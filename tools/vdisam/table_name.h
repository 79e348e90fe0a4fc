// The table names vdisam is given: a host path of any length, or a DOS name that the engine can
// use as it is. A DOS name too long for the board's programs is refused, never cut.
#pragma once

#include <string_view>

namespace vdisam {

// True when the engine can use the name; otherwise says why on standard error.
bool TableNameUsable(std::string_view tableName);

}  // namespace vdisam
