// The entries that a rebuilt index is to hold, gathered per index before any is written, and
// their order (the B-tree's entry order), so that they go into the new tree in ascending order.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "isam/key_string.h"

namespace isam::rebuild {

struct IndexEntry {
  KeyString key;
  std::int32_t record = 0;
};

// Index i's entries at [i - 1].
using EntriesByIndex = std::vector<std::vector<IndexEntry>>;

// Ascending entry order; in an index with duplicates equal keys follow their record numbers
// (which are positive, so their order is that of the engine's 32-bit difference).
inline void SortEntries(std::vector<IndexEntry>* entries, bool duplicates) {
  std::sort(entries->begin(), entries->end(),
            [duplicates](const IndexEntry& a, const IndexEntry& b) {
              const int c = CompareKeys(a.key, b.key);
              if (c != 0) return c < 0;
              return duplicates && a.record < b.record;
            });
}

}  // namespace isam::rebuild
