// The data file of a table: record n (n = 0, 1, 2, ...) occupies bytes n x L to n x L + L - 1,
// where L is the record length; record 0 is the header. The header's first bytes, little-endian:
//
//   offset  width  field
//   0       4      free-chain head: first free record, -1 when there is none
//   4       4      number of free records
//   8       4      record slots in use: the highest record number ever allocated
//   12      4      record length L (at least the header's size)
//   16      4      number of keys, 0..10; only its low byte is read back
//   20      1      dirty flag: 1 while a change has begun and the headers are not written back
//
// The rest of record 0 is zero when the table is created and is never read. Records in use hold
// the caller's bytes; a free record starts with its link (free_chain.h).
#pragma once

#include <array>
#include <cstdint>

#include "host/byte_fields.h"

namespace isam {

namespace data_header {
inline constexpr host::ByteField kFreeHead{0, 4};
inline constexpr host::ByteField kFreeCount{4, 4};
inline constexpr host::ByteField kUsed{8, 4};
inline constexpr host::ByteField kRecordLength{12, 4};
inline constexpr host::ByteField kKeyCount{16, 4};
inline constexpr host::ByteField kDirtyFlag{20, 1};
inline constexpr std::array kFields = {kFreeHead,     kFreeCount, kUsed,
                                       kRecordLength, kKeyCount,  kDirtyFlag};
static_assert(host::FieldsAreContiguous(kFields));
inline constexpr std::size_t kSize = host::LayoutSize(kFields);
// Record 0 holds the header, so no record is shorter.
inline constexpr std::int32_t kMinRecordLength = static_cast<std::int32_t>(kSize);
inline constexpr std::uint8_t kClean = 0;
inline constexpr std::uint8_t kDirty = 1;
}  // namespace data_header

struct DataHeader {
  std::int32_t freeHead = -1;
  std::int32_t freeCount = 0;
  std::int32_t used = 0;
  std::int32_t recordLength = 0;
  std::int32_t keyCount = 0;
  std::uint8_t dirtyFlag = data_header::kClean;
};

using DataHeaderBytes = std::array<std::uint8_t, data_header::kSize>;

// bytes: at least the header's size.
DataHeader DecodeDataHeader(host::ConstByteSpan bytes);
DataHeaderBytes EncodeDataHeader(const DataHeader& header);

}  // namespace isam
