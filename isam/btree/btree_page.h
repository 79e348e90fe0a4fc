// Access to an index page in its file layout: item count, leftmost child and items of
// (record number, child page, key length byte, key bytes). Item numbers are 1-based.
#pragma once

#include <cstdint>
#include <cstring>

#include "isam/file/formats.h"
#include "isam/key_string.h"

namespace isam {

class PageView {
 public:
  PageView(std::uint8_t* bytes, int keyLength)
      : bytes_(bytes), itemSize_(page::ItemSize(keyLength)) {}

  int Count() const { return GetWord(bytes_ + page::kCount); }
  void SetCount(int count) { PutWord(bytes_ + page::kCount, static_cast<std::uint16_t>(count)); }
  std::int32_t LeftChild() const { return GetLong(bytes_ + page::kLeftChild); }
  void SetLeftChild(std::int32_t child) { PutLong(bytes_ + page::kLeftChild, child); }

  std::uint8_t* Item(int j) const { return bytes_ + page::kItems + (j - 1) * itemSize_; }
  std::int32_t Record(int j) const { return GetLong(Item(j) + page::kItemRecord); }
  std::int32_t Child(int j) const { return GetLong(Item(j) + page::kItemChild); }
  void SetChild(int j, std::int32_t child) { PutLong(Item(j) + page::kItemChild, child); }
  // The child page left of item j + 1: the leftmost child for j = 0.
  std::int32_t ChildAfter(int j) const { return j == 0 ? LeftChild() : Child(j); }
  KeyString Key(int j) const {
    const std::uint8_t* item = Item(j);
    return KeyString(item + page::kItemKey + 1, item[page::kItemKey]);
  }
  int ItemSize() const { return itemSize_; }

 private:
  std::uint8_t* bytes_;
  int itemSize_;
};

// Entry order: key bytes unsigned, the shorter key first, then (with duplicates) the sign of the
// 32-bit difference of the record numbers.
inline int CompareEntryWithItem(const KeyString& key, std::int32_t record, const std::uint8_t* item,
                                bool duplicates) {
  const unsigned itemLength = item[page::kItemKey];
  const unsigned common = key.size() < itemLength ? key.size() : itemLength;
  const int c = std::memcmp(key.data(), item + page::kItemKey + 1, common);
  if (c != 0) return c;
  if (key.size() != itemLength) return key.size() < itemLength ? -1 : 1;
  if (!duplicates) return 0;
  const std::int32_t difference = static_cast<std::int32_t>(
      static_cast<std::uint32_t>(record) - static_cast<std::uint32_t>(GetLong(item)));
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

// Writes an item in file layout: record, child, key length byte and keyLength key bytes.
inline void EncodeItem(std::uint8_t* item, std::int32_t record, std::int32_t child,
                       const KeyString& key, int keyLength) {
  PutLong(item + page::kItemRecord, record);
  PutLong(item + page::kItemChild, child);
  item[page::kItemKey] = key.size();
  std::memcpy(item + page::kItemKey + 1, key.data(), static_cast<std::size_t>(keyLength));
}

}  // namespace isam
