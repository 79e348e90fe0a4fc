// The order of index entries and the search of one page by halving. Two entries compare by
// their key bytes as unsigned bytes, the shorter key first on a tie, then (in an index with
// duplicates) by the sign of the 32-bit difference of their record numbers.
#pragma once

#include <cstdint>
#include <cstring>

#include "isam/btree/btree_page.h"
#include "isam/key_string.h"

namespace isam {

inline int CompareEntryWithItem(const KeyString& key, std::int32_t record, host::ConstByteSpan item,
                                bool duplicates) {
  const host::ConstByteSpan itemKey = ItemKeyBytes(item);
  const std::size_t common = std::min<std::size_t>(key.size(), itemKey.size());
  const int c = std::memcmp(key.data(), itemKey.data(), common);
  if (c != 0) return c;
  if (key.size() != itemKey.size()) return key.size() < itemKey.size() ? -1 : 1;
  if (!duplicates) return 0;
  const std::int32_t difference = static_cast<std::int32_t>(
      static_cast<std::uint32_t>(record) - static_cast<std::uint32_t>(ItemRecord(item)));
  return difference < 0 ? -1 : (difference > 0 ? 1 : 0);
}

// Halving search over items 1..count (count >= 1). Returns true when item *middle equals the
// entry; otherwise *high is the slot after which the entry belongs.
inline bool HalvingSearch(const PageView& page, const KeyString& key, std::int32_t record,
                          bool duplicates, int* high, int* middle) {
  int low = 1;
  int h = page.Count();
  int m = 0;
  do {
    m = (low + h) / 2;
    const int c = CompareEntryWithItem(key, record, page.Item(m), duplicates);
    if (c <= 0) h = m - 1;
    if (c >= 0) low = m + 1;
  } while (h >= low);
  *high = h;
  *middle = m;
  return low - h >= 2;
}

}  // namespace isam
