// The order of index entries and the search of one page by halving. Two entries compare by
// their key bytes as unsigned bytes, the shorter key first on a tie, then (in an index with
// duplicates) by the sign of the 32-bit difference of their record numbers.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#include "isam/file/btree_page.h"
#include "isam/key_string.h"

namespace isam {

// Unsigned byte order over `common` bytes: eight at a time as one big-endian number, the rest
// one by one, never reading past either.
inline int CompareKeyBytes(const std::uint8_t* a, const std::uint8_t* b, std::size_t common) {
  std::size_t i = 0;
  for (; i + 8 <= common; i += 8) {
    std::uint64_t x;
    std::uint64_t y;
    std::memcpy(&x, a + i, 8);
    std::memcpy(&y, b + i, 8);
    if (x != y) {
      if constexpr (std::endian::native == std::endian::little) {
        x = __builtin_bswap64(x);
        y = __builtin_bswap64(y);
      }
      return x < y ? -1 : 1;
    }
  }
  for (; i < common; ++i) {
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  }
  return 0;
}

// The entry against an item of an index of key length n, given as its n + 9 bytes in file layout
// (a key length byte above n counts as n, as ItemKeyBytes holds it).
inline int CompareEntryWithItemBytes(const KeyString& key, std::int32_t record,
                                     const std::uint8_t* item, std::size_t keyLength,
                                     bool duplicates) {
  const std::size_t itemKeyLength = std::min<std::size_t>(item[item::kKeyLength.offset], keyLength);
  const std::size_t common = std::min<std::size_t>(key.size(), itemKeyLength);
  const int c = CompareKeyBytes(key.bytes(), item + item::kKeyBytesOffset, common);
  if (c != 0) return c;
  if (key.size() != itemKeyLength) return key.size() < itemKeyLength ? -1 : 1;
  if (!duplicates) return 0;
  std::uint32_t itemRecord;
  std::memcpy(&itemRecord, item + item::kRecord.offset, 4);
  if constexpr (std::endian::native == std::endian::big) itemRecord = __builtin_bswap32(itemRecord);
  const std::int32_t difference =
      static_cast<std::int32_t>(static_cast<std::uint32_t>(record) - itemRecord);
  return difference < 0 ? -1 : (difference > 0 ? 1 : 0);
}

// Halving search over items 1..count (count >= 1). Returns true when item *middle equals the
// entry; otherwise *high is the slot after which the entry belongs.
inline bool HalvingSearch(const PageView& page, const KeyString& key, std::int32_t record,
                          bool duplicates, int* high, int* middle) {
  const int count = page.Count();
  // The items in use lie inside the page's buffer (PageView::Items keeps to it).
  const std::uint8_t* items = page.Items(1, count).data();
  const std::size_t size = static_cast<std::size_t>(page.ItemSize());
  const std::size_t keyLength = static_cast<std::size_t>(page.KeyLength());
  int low = 1;
  int h = count;
  int m = 0;
  do {
    m = (low + h) / 2;
    const int c = CompareEntryWithItemBytes(
        key, record, items + static_cast<std::size_t>(m - 1) * size, keyLength, duplicates);
    if (c <= 0) h = m - 1;
    if (c >= 0) low = m + 1;
  } while (h >= low);
  *high = h;
  *middle = m;
  return low - h >= 2;
}

}  // namespace isam
