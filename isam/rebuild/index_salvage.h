// What can still be read of a damaged index file: every entry of every page that the walk from
// an index's root reaches and can read (a page once, at most eight levels down, an item count of
// 1..62, key lengths that fit), whether or not the pages are in order, and whether each names a
// record in use. The new index is built from the entries that do; the others are lost and
// counted.
#pragma once

#include <cstdint>
#include <vector>

#include "host/file.h"
#include "isam/rebuild/index_entries.h"
#include "isam/rebuild/record_survey.h"
#include "isam/rebuild/table_geometry.h"

namespace isam::rebuild {

struct SalvagedIndex {
  std::int32_t headerEntries = 0;  // the entry count of the old header
  std::int64_t itemsRead = 0;      // items read from the pages reached
  std::int64_t notInUse = 0;       // of them naming no record in use
  std::int64_t pagesUnreadable = 0;
};

// index: the old index file, or closed when there is none (every index is then lost).
void SalvageIndexes(host::File& index, const TableGeometry& geometry, const RecordSurvey& survey,
                    EntriesByIndex* entries, std::vector<SalvagedIndex>* salvaged);

// For records 1..used, the first index (1-based) whose old entries, read as a salvage reads
// them, name the record; 0 for a record no index names. [0] is the header's place.
std::vector<std::uint8_t> IndexNamingEachRecord(host::File& index, const TableGeometry& geometry,
                                                std::int32_t used);

}  // namespace isam::rebuild
