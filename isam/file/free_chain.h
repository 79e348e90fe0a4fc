// The free chains of the data and index files: DeleteRecord and DeleteKey (and the board's own
// programs) put freed records and pages on them, and the allocations take them off again, head
// first. A free record's or page's first bytes:
//
//   offset  width  field
//   0       4      number of the next free slot; -1 ends the chain
//
// The rest of a free slot is not read. A chain's head is valid in 1..slots in use, a link when
// it is -1 or lies in 1..slots in use.
#pragma once

#include <array>
#include <cstdint>

#include "host/byte_fields.h"

namespace isam {

namespace free_slot {
inline constexpr host::ByteField kNextFree{0, 4};
inline constexpr std::array kFields = {kNextFree};
static_assert(host::FieldsAreContiguous(kFields));
// The bytes of a free slot that the engine reads.
inline constexpr std::size_t kLinkSize = host::LayoutSize(kFields);
}  // namespace free_slot

inline constexpr std::int32_t kEndOfChain = -1;

inline std::int32_t DecodeFreeLink(host::ConstByteSpan slot) {
  return host::GetLong(slot, free_slot::kNextFree);
}
inline void EncodeFreeLink(host::ByteSpan slot, std::int32_t next) {
  host::PutLong(slot, free_slot::kNextFree, next);
}

inline bool FreeHeadIsValid(std::int32_t head, std::int32_t used) {
  return head >= 1 && head <= used;
}
inline bool FreeLinkIsValid(std::int32_t link, std::int32_t used) {
  return link == kEndOfChain || (link >= 1 && link <= used);
}

}  // namespace isam
