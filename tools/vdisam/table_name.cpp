/*
 * The engine's own fit test decides, and its own wording of the refusal is printed.
 */
#include "tools/vdisam/table_name.h"

#include "host/runtime.h"
#include "isam/table_names.h"

namespace vdisam {

bool TableNameUsable(std::string_view tableName) {
  if (isam::TableNameFits(tableName)) return true;
  host::WriteStandardErrorLine("vdisam: " + isam::TableNameTooLong(tableName));
  return false;
}

}  // namespace vdisam
