// The keys of the suite's three tables as a rebuild derives them from each record in use:
// exactly as the programs derive them when they store the record (VDPOST's six keys of the
// board's file database, VDLOAD's four with a keyword key per filled slot, the door's account
// key from the stored name), through the same functions of common/. A record whose strings do
// not fit their fields, or which has no name, gives no keys: the programs never store one.
#pragma once

#include <memory>

#include "common/known_tables.h"
#include "isam/table_rebuild.h"

namespace vdisam {

std::unique_ptr<isam::RecordKeys> KeysOfKnownTable(common::KnownTable table);

}  // namespace vdisam
