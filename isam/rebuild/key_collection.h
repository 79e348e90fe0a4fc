// The entries that the records of one of the suite's tables give, derived by the caller exactly
// as the programs derive them. A record whose fields give no keys, and a record whose key in an
// index without duplicates is already another record's, are kept in the data file without any
// entry (so that every index agrees about which records it holds) and reported.
#pragma once

#include <vector>

#include "host/file.h"
#include "isam/error_codes.h"
#include "isam/rebuild/index_entries.h"
#include "isam/rebuild/record_survey.h"
#include "isam/rebuild/table_geometry.h"
#include "isam/rebuild_terms.h"

namespace isam::rebuild {

Code CollectRecordKeys(host::File& data, const TableGeometry& geometry, const RecordSurvey& survey,
                       const RecordKeys& recordKeys, EntriesByIndex* entries,
                       std::vector<RebuildProblem>* problems);

}  // namespace isam::rebuild
