// Variable-length records: a logical record longer than the record length L is stored as a head
// record (the one indexes point to) and a chain of continuation records. Both kinds are L bytes,
// little-endian; their last fields stand at the same places from the end:
//
//   head record                            continuation record
//   offset  width   field                  offset  width   field
//   0       L - 6   first bytes of the     0       1       1
//                   logical record         1       L - 7   the next section
//   L - 6   2       bytes in this record   L - 6   2       the section's length
//   L - 4   4       first continuation,    L - 4   4       next continuation, 0 for the last
//                   0 when there is none
//
// Bytes beyond what a record holds are written as 0.
#pragma once

#include <cstdint>

#include "host/byte_fields.h"

namespace isam::var_record {

inline constexpr std::uint8_t kContinuationMarker = 1;
inline constexpr host::ByteField kMarker{0, 1};
inline constexpr std::size_t kMarkerWidth = kMarker.width;
// The tail both kinds end with: the byte count, then the link.
inline constexpr std::size_t kCountWidth = 2;
inline constexpr std::size_t kLinkWidth = 4;
inline constexpr std::size_t kTailSize = kCountWidth + kLinkWidth;

inline constexpr int HeadCapacity(int recordLength) {
  return recordLength - static_cast<int>(kTailSize);
}
inline constexpr int SectionCapacity(int recordLength) {
  return recordLength - static_cast<int>(kMarkerWidth + kTailSize);
}

// record: the L bytes to fill (L is its size); data: at most the kind's capacity.
void EncodeHeadRecord(host::ByteSpan record, host::ConstByteSpan data, std::int32_t firstSection);
void EncodeContinuationRecord(host::ByteSpan record, host::ConstByteSpan section,
                              std::int32_t nextSection);

}  // namespace isam::var_record
