// `vdisam check` and `vdisam dump`: the table's soundness, its headers and its contents.
#pragma once

#include <string_view>

namespace vdisam {

int RunCheck(std::string_view tableName);
// index 0 dumps the headers and the live records.
int RunDump(std::string_view tableName, int index);

}  // namespace vdisam
