/*
 * Packs the change bits of one station slot into bytes and back, and wraps host file calls so that
 * their outcome comes back as an engine code. A transfer that succeeds but moves fewer bytes than
 * asked is reported as a failure of its own, apart from the mapped DOS failures.
 */
#include "isam/net/dia_layout.h"

#include <algorithm>

#include "host/dos_error.h"
#include "isam/file/file_layer.h"

namespace isam::dia {

ChangeBits::ChangeBits(int keyCount, bool allOnes)
    : keyCount_(keyCount), allOnes_(allOnes), bytes_(SlotSize(keyCount), allOnes ? 0xFF : 0) {}

// bytes must hold at least SlotSize(keyCount) bytes: 1 for 6 keys, 2 for 7.
ChangeBits ChangeBits::FromBytes(int keyCount, const std::uint8_t* bytes) {
  ChangeBits bits(keyCount, false);
  std::copy(bytes, bytes + bits.bytes_.size(), bits.bytes_.begin());
  // The unused high bits count too: with 3 keys, 0x1F has bits 0 to 4 set, yet AllOnes stays
  // false.
  bits.allOnes_ = std::all_of(bits.bytes_.begin(), bits.bytes_.end(),
                              [](std::uint8_t b) { return b == 0xFF; });
  return bits;
}

bool ChangeBits::Empty() const {
  return std::all_of(bytes_.begin(), bytes_.end(), [](std::uint8_t b) { return b == 0; });
}

Code ReadExact(host::File& file, std::uint64_t position, void* buffer, std::size_t length) {
  std::size_t transferred = 0;
  const host::DosError result = file.ReadAt(position, buffer, length, &transferred);
  if (result != host::DosError::kOk) return CodeFromDos(result, FileOperation::kOther);
  return transferred < length ? Code::kShortRead : Code::kOk;
}

Code WriteExact(host::File& file, std::uint64_t position, const void* buffer, std::size_t length) {
  std::size_t transferred = 0;
  const host::DosError result = file.WriteAt(position, buffer, length, &transferred);
  if (result != host::DosError::kOk) return CodeFromDos(result, FileOperation::kOther);
  return transferred < length ? Code::kShortWrite : Code::kOk;
}

Code Flush(host::File& file) { return CodeFromDos(file.Flush(), FileOperation::kOther); }

Code Truncate(host::File& file, std::uint64_t position) {
  return CodeFromDos(file.Truncate(position), FileOperation::kOther);
}

}  // namespace isam::dia
