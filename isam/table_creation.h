// Creating a table that is missing, so that nodes which find it missing at the same moment all
// end up on one complete table: the files are built under scratch names beside their places and
// moved into them, the index file first and the data file last.
#pragma once

#include <cstdint>
#include <string_view>

#include "isam/engine.h"
#include "isam/status.h"

namespace isam {

struct TableCreation {
  Status status;             // ok when the table is in place
  bool createdHere = false;  // this call placed the data file (not found, not another node's)
  // Refused (status 9903): the data file is missing but the index file beside it has been used.
  bool dataFileMissing = false;
};

// Creates the table unless the data file that OpenTable would open for `name` exists. An index
// file that stands without its data file is taken over when it has never held a page (another
// node's creation under way, or one cut short); one that has (or that is no index at all) was
// built beside a data file that is now missing, a drive not mounted or a file deleted, and the
// creation is refused with dataFileMissing rather than throw its entries away. When
// another node creates the same table meanwhile, its table stands and this call's files are
// dropped; either way the table is complete once the call returns without a failure. No scratch
// file stays behind, failures included. The engine must be started (CreateTable builds the
// files); its status is left as CreateTable left it and is not the result.
[[nodiscard]] TableCreation CreateTableUnlessPresent(Engine& engine, std::string_view name,
                                                     std::int32_t recordLength,
                                                     std::uint16_t keyCount,
                                                     const KeyDefinitions& keys);

}  // namespace isam
