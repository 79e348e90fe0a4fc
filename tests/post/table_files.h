// Reads a table's files straight from the disk, without the engine: the data file's records and
// every entry of every index in key order, so that the tests see exactly what was stored.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace post_testing {

struct IndexEntry {
  std::string key;  // the significant key bytes
  std::int32_t recordNumber = 0;
  bool operator==(const IndexEntry&) const = default;
};

struct TableFiles {
  std::int32_t recordLength = 0;
  std::int32_t recordsInUse = 0;
  std::vector<std::string> records;             // records 1..recordsInUse
  std::vector<std::vector<IndexEntry>> indexes;  // index 1 at [0], entries in tree order
  std::vector<std::int32_t> entryCounts;          // the headers' entry counts
};

// base names the table without extension (host path). Fails the current test on a malformed
// file.
TableFiles ReadTableFiles(const std::string& base);

// Whether every index is in strictly ascending entry order and its header count matches.
bool IndexesAreOrdered(const TableFiles& table, const std::vector<bool>& duplicatesAllowed);

}  // namespace post_testing
