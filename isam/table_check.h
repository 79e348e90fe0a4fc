// Consistency check of a table's files, read directly (not through the page stack): headers
// against file sizes, free chains, and every index tree (counts, key lengths, entry order,
// depths, record numbers, entry totals, pages accounted for). Used by `vdisam` and the tests.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "isam/key_string.h"

namespace isam {

struct TableCheck {
  std::vector<std::string> problems;
  bool Sound() const { return problems.empty(); }
};

struct CheckOptions {
  // The caller's records keep their first four bytes 0 while in use, as deleted ones hold their
  // free link there: a record that an index names must then start with 0.
  bool recordsStartWithLink = false;
};

TableCheck CheckTable(std::string_view tableName, const CheckOptions& options = {});

struct HeaderSummary {
  std::int32_t recordLength = 0;
  int keyCount = 0;
  std::int32_t recordsInUse = 0;
  std::int32_t freeHead = 0;
  std::int32_t freeCount = 0;
  int dirtyFlag = 0;
  struct Index {
    int keyLength = 0;
    bool duplicates = false;
    std::int32_t root = 0;
    std::int32_t pagesInUse = 0;
    std::int32_t freeHead = 0;
    std::int32_t freeCount = 0;
    std::int32_t entries = 0;
  };
  std::vector<Index> indexes;
};

// Reads the headers; false with a message when the files cannot describe a table.
bool ReadTableHeaders(std::string_view tableName, HeaderSummary* summary, std::string* error);
// Record numbers 1..in use that are not on the free chain, in order.
bool ListLiveRecords(std::string_view tableName, std::vector<std::int32_t>* records,
                     std::string* error);
// Every entry of index `index` (1-based) in tree order.
bool ListIndexEntries(std::string_view tableName, int index,
                      const std::function<void(const KeyString&, std::int32_t)>& visit,
                      std::string* error);

}  // namespace isam
