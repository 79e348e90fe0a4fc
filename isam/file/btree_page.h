// Index pages and their items in file layout, described once; PageView is the one decoder and
// encoder of a page's bytes and the item functions of an item's. Item numbers are 1-based.
//
// Page of an index with key length n (1..30), at p x S + B_i of the index file:
//
//   offset                  width    field
//   0                       2        item count c, 1..62
//   2                       4        leftmost child: the subtree below item 1; 0 in a leaf
//   6 + (j - 1) x (n + 9)   n + 9    item j, j = 1..c
//
// Item (n + 9 bytes):
//
//   offset  width  field
//   0       4      record number in the data file
//   4       4      child page: the subtree between this item and the next; 0 in a leaf
//   8       1      key length, 0..n
//   9       n      key bytes; only as many as the length says are significant (the rest 0)
//
// A page takes 6 + 62 x (n + 9) bytes and is read whole; storing it writes only its first
// 6 + c x (n + 9) bytes, the rest keeping whatever it held.

#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "host/byte_fields.h"
#include "isam/key_string.h"

namespace isam {

// All leaves stand at one depth, and no tree is deeper than this.
inline constexpr int kMaxTreeDepth = 8;

namespace item {
inline constexpr host::ByteField kRecord{0, 4};
inline constexpr host::ByteField kChild{4, 4};
inline constexpr host::ByteField kKeyLength{8, 1};
inline constexpr std::array kFixedFields = {kRecord, kChild, kKeyLength};
static_assert(host::FieldsAreContiguous(kFixedFields));
inline constexpr std::size_t kKeyBytesOffset = host::LayoutSize(kFixedFields);
inline constexpr int Size(int keyLength) { return static_cast<int>(kKeyBytesOffset) + keyLength; }
inline constexpr int kLargestSize = Size(kMaxKeyLength);
}  // namespace item

namespace page {
inline constexpr int kMaxItems = 62;
// The fewest items a page other than the root keeps after this engine's changes.
inline constexpr int kMinItems = kMaxItems / 2;
inline constexpr host::ByteField kCount{0, 2};
inline constexpr host::ByteField kLeftChild{2, 4};
inline constexpr std::array kFixedFields = {kCount, kLeftChild};
static_assert(host::FieldsAreContiguous(kFixedFields));
inline constexpr std::size_t kItemsOffset = host::LayoutSize(kFixedFields);

// Bytes of c items of key length n, and of a page holding them as a store writes it.
inline constexpr std::size_t ItemsLength(int count, int keyLength) {
  return static_cast<std::size_t>(count) * static_cast<std::size_t>(item::Size(keyLength));
}
inline constexpr std::size_t StoredLength(int count, int keyLength) {
  return kItemsOffset + ItemsLength(count, keyLength);
}
inline constexpr std::int32_t PageSize(int keyLength) {
  return static_cast<std::int32_t>(StoredLength(kMaxItems, keyLength));
}
inline constexpr std::int32_t kLargestPageSize = PageSize(kMaxKeyLength);

// The key length whose page size is pageSize: 0 when no whole n fits, -1 when the n that fits
// (negative ones too) lies outside 1..30.
inline constexpr int KeyLengthForPageSize(std::int32_t pageSize) {
  const std::int64_t itemsPart = std::int64_t{pageSize} - static_cast<std::int64_t>(kItemsOffset);
  if (itemsPart % kMaxItems != 0) return 0;
  const std::int64_t n = itemsPart / kMaxItems - static_cast<std::int64_t>(item::kKeyBytesOffset);
  return (n >= 1 && n <= kMaxKeyLength) ? static_cast<int>(n) : -1;
}
}  // namespace page

inline std::int32_t ItemRecord(host::ConstByteSpan item) {
  return host::GetLong(item, item::kRecord);
}
inline std::int32_t ItemChild(host::ConstByteSpan item) {
  return host::GetLong(item, item::kChild);
}
inline void SetItemChild(host::ByteSpan item, std::int32_t child) {
  host::PutLong(item, item::kChild, child);
}
// The significant key bytes, never more than the item holds.
inline host::ConstByteSpan ItemKeyBytes(host::ConstByteSpan item) {
  const std::size_t room =
      item.size() > item::kKeyBytesOffset ? item.size() - item::kKeyBytesOffset : 0;
  const std::size_t length = std::min<std::size_t>(host::GetByte(item, item::kKeyLength), room);
  return item.subspan(std::min(item.size(), item::kKeyBytesOffset), length);
}
inline KeyString ItemKey(host::ConstByteSpan item) {
  const host::ConstByteSpan key = ItemKeyBytes(item);
  return KeyString(key.data(), key.size());
}
inline std::uint8_t ItemKeyLength(host::ConstByteSpan item) {
  return host::GetByte(item, item::kKeyLength);
}
// Record, child, the key's length byte and keyLength key bytes (zero past the key).
inline void EncodeItem(host::ByteSpan item, std::int32_t record, std::int32_t child,
                       const KeyString& key, int keyLength) {
  host::PutLong(item, item::kRecord, record);
  host::PutLong(item, item::kChild, child);
  host::PutByte(item, item::kKeyLength, key.size());
  const host::ByteSpan keyBytes =
      item.subspan(item::kKeyBytesOffset, static_cast<std::size_t>(keyLength));
  std::copy_n(key.bytes(), keyBytes.size(), keyBytes.begin());
}

class PageView {
 public:
  // bytes: the page's buffer, at least the page size of keyLength.
  PageView(host::ByteSpan bytes, int keyLength)
      : bytes_(bytes), keyLength_(keyLength), itemSize_(item::Size(keyLength)) {}

  int Count() const { return host::GetWord(bytes_, page::kCount); }
  void SetCount(int count) {
    host::PutWord(bytes_, page::kCount, static_cast<std::uint16_t>(count));
  }
  std::int32_t LeftChild() const { return host::GetLong(bytes_, page::kLeftChild); }
  void SetLeftChild(std::int32_t child) { host::PutLong(bytes_, page::kLeftChild, child); }

  // Item j (1..62), and count items from item `first` on (count 0 is an empty span even after
  // the last item).
  host::ByteSpan Item(int j) const { return Items(j, 1); }
  host::ByteSpan Items(int first, int count) const {
    return bytes_.subspan(page::StoredLength(first - 1, keyLength_),
                          page::ItemsLength(count, keyLength_));
  }
  std::int32_t Record(int j) const { return ItemRecord(Item(j)); }
  std::int32_t Child(int j) const { return ItemChild(Item(j)); }
  void SetChild(int j, std::int32_t child) { SetItemChild(Item(j), child); }
  // The child page left of item j + 1: the leftmost child for j = 0.
  std::int32_t ChildAfter(int j) const { return j == 0 ? LeftChild() : Child(j); }
  KeyString Key(int j) const { return ItemKey(Item(j)); }
  int ItemSize() const { return itemSize_; }
  int KeyLength() const { return keyLength_; }
  // The bytes a store writes: the fixed part and the items in use.
  host::ConstByteSpan Stored() const {
    return bytes_.first(std::min(page::StoredLength(Count(), keyLength_), bytes_.size()));
  }

 private:
  host::ByteSpan bytes_;
  int keyLength_;
  int itemSize_;
};

}  // namespace isam
