// Undoing the change that a station left half-done in save mode, as the next opener of the table
// would, on a table that the engine itself may refuse to open (dirty, or with headers it cannot
// believe): the change log in the DIA file is replayed onto the data and index files with the
// engine's own replay, through the table's definition instead of its headers.
#pragma once

#include "host/file.h"
#include "isam/error_codes.h"
#include "isam/rebuild/table_geometry.h"

namespace isam::rebuild {

// dia, data: open read/write; index: open read/write, or closed when the table has no index file
// (a log that holds page images then fails). On success the log is cut away (the DIA file keeps
// its first byte); 10180 when it cannot be replayed, the log then left as it was found.
Code ReplayLeftLog(const TableGeometry& geometry, host::File& dia, host::File& data,
                   host::File& index);

}  // namespace isam::rebuild
