// Reads a table's data and index files straight from the disk, without the engine: the headers,
// the records, and every index's entries in tree order, checking the trees on the way (item
// counts, page numbers, one leaf depth, ascending entries, entry totals as in the headers). Also
// as one text, so that tests can compare whole tables.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

struct IndexEntry {
  std::string key;  // the significant key bytes
  std::int32_t recordNumber = 0;
  bool operator==(const IndexEntry&) const = default;
};

struct IndexHeader {
  std::int32_t freeHead = 0;
  std::int32_t freeCount = 0;
  std::int32_t pagesInUse = 0;
  std::int32_t root = 0;
  bool duplicates = false;
  std::int32_t entryCount = 0;
  int keyLength = 0;
};

struct TableFiles {
  std::int32_t freeHead = 0;
  std::int32_t freeCount = 0;
  std::int32_t recordsInUse = 0;
  std::int32_t recordLength = 0;
  int keyCount = 0;
  int dirty = -1;                    // the header's dirty byte; -1 when the header is short
  std::vector<std::string> records;  // records 1..recordsInUse, free ones included
  std::vector<bool> free;            // [n - 1]: record n is on the free chain
  std::vector<IndexHeader> indexHeaders;
  std::vector<std::vector<IndexEntry>> indexes;  // index 1 at [0], entries in tree order
  std::string problem;                           // the first fault found; empty when sound
};

// base: the table's host path without extension (BASE.DAT, BASE.IX).
TableFiles ReadTableFiles(const std::string& base);

// Headers, records (free ones by their link) and entries as one comparable text.
std::string DescribeTable(const TableFiles& table);

struct TableDump {
  std::string text;     // DescribeTable
  std::string problem;  // empty when the files are sound
};
TableDump DumpTable(const std::string& base);

// Whether every index is in strictly ascending entry order (equal keys in record order where
// the index allows duplicates) and holds as many entries as its header says.
bool IndexesAreOrdered(const TableFiles& table, const std::vector<bool>& duplicatesAllowed);

// The bytes of an index file that carry meaning: row 0, and of each page in use its count,
// leftmost child and items (the rest of a page is whatever it held before), of a free page its
// link. keyLengths: each
// index's key length, index 1 first.
std::string SignificantIndexBytes(const std::string& file, const std::vector<int>& keyLengths);

}  // namespace testing_support
