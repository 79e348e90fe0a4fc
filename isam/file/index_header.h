// The index file of a table: rows of S bytes, S being the sum of the page sizes P_i of all its
// indexes. Index i owns, in every row, the P_i bytes at its base B_i = P_1 + ... + P_(i-1), so
// page p of index i lies at p x S + B_i. Row 0 holds the index headers (page 0 is never a tree
// page); the file grows by whole rows of zeros. Index i's header, at B_i, little-endian:
//
//   offset  width  field
//   0       4      free-chain head: first free page, -1 when there is none
//   4       4      number of free pages
//   8       4      pages in use: the highest page number allocated
//   12      4      page size P (btree_page.h gives it from the key length)
//   16      4      root page number, 0 while the index is empty
//   20      1      1 when duplicate keys are allowed, else 0
//   21      1      not significant, written as 0
//   22      4      number of entries in the index
//
// A free page starts with its link (free_chain.h).
#pragma once

#include <array>
#include <cstdint>

#include "host/byte_fields.h"

namespace isam {

namespace index_header {
inline constexpr host::ByteField kFreeHead{0, 4};
inline constexpr host::ByteField kFreeCount{4, 4};
inline constexpr host::ByteField kUsed{8, 4};
inline constexpr host::ByteField kPageSize{12, 4};
inline constexpr host::ByteField kRoot{16, 4};
inline constexpr host::ByteField kAllowDuplicates{20, 1};
inline constexpr host::ByteField kNotSignificant{21, 1};
inline constexpr host::ByteField kKeyTotal{22, 4};
inline constexpr std::array kFields = {kFreeHead, kFreeCount,       kUsed,           kPageSize,
                                       kRoot,     kAllowDuplicates, kNotSignificant, kKeyTotal};
static_assert(host::FieldsAreContiguous(kFields));
inline constexpr std::size_t kSize = host::LayoutSize(kFields);
}  // namespace index_header

struct IndexHeader {
  std::int32_t freeHead = -1;
  std::int32_t freeCount = 0;
  std::int32_t used = 0;
  std::int32_t pageSize = 0;
  std::int32_t root = 0;
  bool allowDuplicates = false;
  std::int32_t keyTotal = 0;
};

using IndexHeaderBytes = std::array<std::uint8_t, index_header::kSize>;

// bytes: at least the header's size. Any nonzero duplicates byte allows duplicates.
IndexHeader DecodeIndexHeader(host::ConstByteSpan bytes);
IndexHeaderBytes EncodeIndexHeader(const IndexHeader& header);

}  // namespace isam
