// Fixed layouts of the data and index files: offsets and sizes of the headers, pages and items,
// and the little-endian access used to read and write them.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace isam {

inline constexpr std::uint32_t kTableMagic = 0x11195851;
inline constexpr int kMaxTreeDepth = 8;

// Data file: record n at n x L; record 0 is the header.
namespace data_header {
inline constexpr int kFreeHead = 0;
inline constexpr int kFreeCount = 4;
inline constexpr int kUsed = 8;
inline constexpr int kRecordLength = 12;
inline constexpr int kKeyCount = 16;
inline constexpr int kDirtyFlag = 20;
inline constexpr int kSize = 21;
inline constexpr std::int32_t kMinRecordLength = 21;
}  // namespace data_header

// Index file: rows of S bytes (the sum of all page sizes); index i owns P_i bytes at base B_i.
namespace index_header {
inline constexpr int kFreeHead = 0;
inline constexpr int kFreeCount = 4;
inline constexpr int kUsed = 8;
inline constexpr int kPageSize = 12;
inline constexpr int kRoot = 16;
inline constexpr int kAllowDuplicates = 20;
inline constexpr int kKeyTotal = 22;
inline constexpr int kSize = 26;
}  // namespace index_header

namespace page {
inline constexpr int kMaxItems = 62;
inline constexpr int kCount = 0;
inline constexpr int kLeftChild = 2;
inline constexpr int kItems = 6;
// Item: record number, child page, key (length byte and n bytes).
inline constexpr int kItemRecord = 0;
inline constexpr int kItemChild = 4;
inline constexpr int kItemKey = 8;
inline constexpr int ItemSize(int keyLength) { return keyLength + 9; }
inline constexpr std::int32_t PageSize(int keyLength) { return 62 * keyLength + 564; }
inline constexpr int kLargestPage = 62 * 30 + 564;
// The key length whose page size is pageSize: 0 when no whole n fits 62 x n + 564, -1 when the
// n that fits (negative ones too) lies outside 1..30.
inline int KeyLengthForPageSize(std::int32_t pageSize) {
  const std::int64_t beyondFixedPart = std::int64_t{pageSize} - 564;
  if (beyondFixedPart % 62 != 0) return 0;
  const std::int64_t n = beyondFixedPart / 62;
  return (n >= 1 && n <= 30) ? static_cast<int>(n) : -1;
}
}  // namespace page

// A free record's or page's first 4 bytes hold the next free one; -1 ends the chain.
inline constexpr std::int32_t kEndOfChain = -1;

static_assert(std::endian::native == std::endian::little,
              "file integers are read and written in host order");

inline std::int32_t GetLong(const std::uint8_t* p) {
  std::uint32_t v;
  std::memcpy(&v, p, 4);
  return static_cast<std::int32_t>(v);
}
inline void PutLong(std::uint8_t* p, std::int32_t value) { std::memcpy(p, &value, 4); }
inline std::uint16_t GetWord(const std::uint8_t* p) {
  std::uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}
inline void PutWord(std::uint8_t* p, std::uint16_t value) { std::memcpy(p, &value, 2); }

}  // namespace isam
