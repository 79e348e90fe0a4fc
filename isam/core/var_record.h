// Layout of variable-length records: a head record (the one indexes point to) holding the first
// L - 6 bytes, and continuation records holding L - 7 bytes each, chained by record number.
#pragma once

#include <cstdint>

namespace isam::var_record {

// Head: data at 0, its byte count at L - 6, the first continuation at L - 4 (0 = none).
// Continuation: marker 1 at 0, data at 1, section length at L - 6, next at L - 4 (0 = last).
inline constexpr std::uint8_t kContinuationMarker = 1;
inline constexpr int kCountFromEnd = 6;
inline constexpr int kLinkFromEnd = 4;
inline constexpr int HeadCapacity(int recordLength) { return recordLength - 6; }
inline constexpr int SectionCapacity(int recordLength) { return recordLength - 7; }

}  // namespace isam::var_record
