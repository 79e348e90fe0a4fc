// Which records of a data file are in use and which are free, found from the records
// themselves, and the free chain that the rebuilt header gets.
//
// With the records' own links (the suite's tables): a record whose first four bytes are 0 is in
// use (a head record); in a table of variable-length records, the records on a head's chain of
// continuations are in use too (they start with the byte 1, so their first four bytes are not
// 0); so is a record that an old index names and the old free chain does not reach, whatever
// its first four bytes (a damaged link field: they are set to 0); every other record is free.
// The old free chain is kept as it is when it holds exactly the
// free records; otherwise the free records are chained anew in record order.
//
// With the old chain alone (a table whose records nobody here knows): the records on the old
// free chain are free, as far as the chain can be followed; every other record is in use.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "host/file.h"
#include "isam/error_codes.h"
#include "isam/rebuild_terms.h"

namespace isam::rebuild {

enum class RecordKind : std::uint8_t { kFree, kHead, kContinuation, kInUse };
enum class FreeRule { kRecordLinks, kOldChain };

struct SurveyRequest {
  std::int32_t recordLength = 0;
  std::int32_t recordsInUse = 0;  // from the file's size
  bool variableLength = false;
  FreeRule rule = FreeRule::kRecordLinks;
  std::int32_t oldFreeHead = -1;  // from the old header
  std::int32_t oldFreeCount = 0;
  // With the records' own links: for records 1..in use, the first old index that names each
  // (index_salvage.h), or empty when no old index could be read.
  std::vector<std::uint8_t> namingIndex;
};

struct RecordSurvey {
  std::vector<RecordKind> kinds;  // record n at [n]; [0] is the header
  std::int32_t freeHead = -1;
  std::int32_t freeCount = 0;
  // Records whose first four bytes change: (record, new link).
  std::vector<std::pair<std::int32_t, std::int32_t>> linkRewrites;
  std::vector<std::string> repairs;
  std::vector<RebuildProblem> problems;
};

Code SurveyRecords(host::File& data, const SurveyRequest& request, RecordSurvey* survey);

}  // namespace isam::rebuild
