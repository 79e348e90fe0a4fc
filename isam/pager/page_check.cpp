/*
 * Tests one index page in file layout in a single pass over its entries, each compared with its
 * predecessor. The left child decides whether the page counts as a leaf or an inner page, and the
 * entries' children must then agree with it.
 */
#include "isam/pager/page_check.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace isam {

namespace {

// Entry order of two items given in file layout (key lengths already known to fit).
int CompareItems(const std::uint8_t* a, const std::uint8_t* b, bool duplicates) {
  const std::size_t lengthA = a[item::kKeyLength.offset];
  const std::size_t lengthB = b[item::kKeyLength.offset];
  // The common length is compared first, and on a tie the shorter key comes first: "AB" stands
  // before "ABC".
  const int c =
      std::memcmp(a + item::kKeyBytesOffset, b + item::kKeyBytesOffset, std::min(lengthA, lengthB));
  if (c != 0) return c;
  if (lengthA != lengthB) return lengthA < lengthB ? -1 : 1;
  // Without duplicates two equal keys compare as 0, which the caller refuses as not ascending.
  // With duplicates the record number decides, so records 7 and 9 under one key give -2 and are in
  // order.
  if (!duplicates) return 0;
  const std::int32_t difference = static_cast<std::int32_t>(
      static_cast<std::uint32_t>(host::GetLong(host::ConstByteSpan(a, 4), item::kRecord)) -
      static_cast<std::uint32_t>(host::GetLong(host::ConstByteSpan(b, 4), item::kRecord)));
  return difference < 0 ? -1 : (difference > 0 ? 1 : 0);
}

}  // namespace

bool PageIsSound(const PageView& page, const PageBounds& bounds) {
  const int count = page.Count();
  if (count < 1 || count > page::kMaxItems) return false;
  const int keyLength = page.KeyLength();
  const bool leaf = page.LeftChild() == 0;
  const auto childInRange = [&](std::int32_t child) {
    return leaf ? child == 0 : child >= 1 && child <= bounds.pagesInUse;
  };
  if (!childInRange(page.LeftChild())) return false;
  const host::ConstByteSpan items = page.Items(1, count);
  const auto size = static_cast<std::size_t>(page.ItemSize());
  const std::int32_t mostRecords =
      bounds.recordsInUse > 0 ? bounds.recordsInUse : std::numeric_limits<std::int32_t>::max();
  for (int j = 0; j < count; ++j) {
    const host::ConstByteSpan item = items.subspan(static_cast<std::size_t>(j) * size, size);
    // Has to precede CompareItems, which reads as many key bytes as the item's length byte claims.
    if (ItemKeyLength(item) > keyLength) return false;
    const std::int32_t record = ItemRecord(item);
    if (record < 1 || record > mostRecords) return false;
    if (!childInRange(ItemChild(item))) return false;
    // Each entry above the one before it.
    if (j > 0 && CompareItems(item.data() - size, item.data(), bounds.duplicates) >= 0) {
      return false;
    }
  }
  return true;
}

}  // namespace isam
