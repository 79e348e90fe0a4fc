/*
 * Works out from a DIA file's size and marker word what it holds, and builds in memory the slots a
 * station area consists of. ClassifyDia alone touches the file. All the code here takes the slot
 * size from SlotSize, so the key count passed in must be the table's own.
 */
#include "isam/file/dia_layout.h"

#include <algorithm>

namespace isam::dia {

DiaState ClassifyDia(host::File& dia, std::uint64_t size, int keyCount) {
  DiaState state;
  if (size <= kFreshSize) return state;
  std::uint8_t marker[kMarker.width] = {};
  std::size_t got = 0;
  const bool read =
      dia.ReadAt(kMarker.offset, marker, sizeof marker, &got) == host::DosError::kOk &&
      got == sizeof marker;
  const std::uint16_t word = read ? host::GetWord(marker, 0) : 0;
  if (read && word == kRebuildMark) {
    state.content = DiaContent::kRebuildMark;
  } else if (read && word == kStationAreaMarker) {
    state.content = DiaContent::kStationArea;
    const std::uint64_t areaBytes = size > kStationAreaOffset ? size - kStationAreaOffset : 0;
    const std::uint16_t slot = SlotSize(keyCount);
    // With 10 keys a slot takes 2 bytes, so a file of 11 bytes has 8 after the marker and gives 4
    // slots; 12 bytes leave slots at 0.
    if (areaBytes % slot == 0) state.slots = areaBytes / slot;
  } else {
    state.content = DiaContent::kChangeLog;
  }
  return state;
}

ChangeBits::ChangeBits(int keyCount, bool allOnes)
    : keyCount_(keyCount), allOnes_(allOnes), bytes_(SlotSize(keyCount), allOnes ? 0xFF : 0) {}

ChangeBits ChangeBits::FromBytes(int keyCount, host::ConstByteSpan slot) {
  ChangeBits bits(keyCount, false);
  const std::size_t length = std::min(slot.size(), bits.bytes_.size());
  std::copy_n(slot.begin(), length, bits.bytes_.begin());
  // Whole bytes are compared, unused high bits included: with 3 keys, 0x1F sets all of bits 0..4
  // but is not all ones.
  bits.allOnes_ =
      std::all_of(bits.bytes_.begin(), bits.bytes_.end(), [](std::uint8_t b) { return b == 0xFF; });
  return bits;
}

bool ChangeBits::Empty() const {
  return std::all_of(bytes_.begin(), bytes_.end(), [](std::uint8_t b) { return b == 0; });
}

StationAreaImage::StationAreaImage(int keyCount, std::uint16_t maxStations)
    : slotSize_(SlotSize(keyCount)),
      bytes_(kMarker.width + StationAreaLength(keyCount, maxStations), 0) {}

host::ByteSpan StationAreaImage::Area() { return host::ByteSpan(bytes_).subspan(kMarker.width); }

// The span points into the image's own bytes, so it must not outlive the image.
host::ByteSpan StationAreaImage::Slot(std::uint16_t station) {
  return Area().subspan(static_cast<std::size_t>(station) * slotSize_, slotSize_);
}

void StationAreaImage::SetMarker() { host::PutWord(bytes_, 0, kStationAreaMarker); }

}  // namespace isam::dia
