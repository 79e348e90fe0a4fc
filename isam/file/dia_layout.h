// The DIA file that coordinates the stations sharing a table, described once:
//
//   offset  width                             field
//   0       1                                 gate byte: not significant, written as 0; a new
//                                             DIA file consists of this byte alone
//   1       2                                 2000 when a valid station area follows; otherwise
//                                             the first word of a change log (log_entries.h)
//   3       (MaxStations + 1) x slot size     station slots 0..MaxStations, slot s at
//                                             3 + s x slot size
//
// Slot size = (key count + 1) div 8 + 1 bytes. A slot is a bit set, bit b in byte b div 8 at
// bit position b mod 8 (least significant first): bit i (0..key count) means another station
// changed header i (0 is the data file header); bit key count + 1 means something changed.
// Slot 0 belongs to no network station. The valid size of a DIA file is 3 + the station area.
//
// Far past the end of every DIA file, where the board's programs never lock, these programs
// take turns at the write lock (write_turns.h): byte kTurnOffset is held by the station whose
// turn it is, and byte kTurnOffset + s by station s while it waits for a turn. Nothing is ever
// written there.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "host/byte_fields.h"

namespace isam::dia {

inline constexpr host::ByteField kGate{0, 1};
inline constexpr host::ByteField kMarker{1, 2};
inline constexpr std::array kFixedFields = {kGate, kMarker};
static_assert(host::FieldsAreContiguous(kFixedFields));
inline constexpr std::uint64_t kStationAreaOffset = host::LayoutSize(kFixedFields);
inline constexpr std::uint16_t kStationAreaMarker = 2000;
// A new DIA file holds only the gate byte.
inline constexpr std::uint64_t kFreshSize = kGate.End();
// A broadcast rewrites the station area in pieces of at most this many bytes.
inline constexpr std::uint32_t kBroadcastPiece = 513;
inline constexpr std::uint64_t kTurnOffset = std::uint64_t{1} << 40;
inline std::uint64_t TurnWaitPlace(std::uint16_t station) { return kTurnOffset + station; }

inline std::uint16_t SlotSize(int keyCount) {
  return static_cast<std::uint16_t>((keyCount + 1) / 8 + 1);
}
inline std::uint32_t StationAreaLength(int keyCount, std::uint16_t maxStations) {
  return static_cast<std::uint32_t>(maxStations + 1) * SlotSize(keyCount);
}
inline std::uint64_t ValidSize(int keyCount, std::uint16_t maxStations) {
  return kStationAreaOffset + StationAreaLength(keyCount, maxStations);
}
inline std::uint64_t SlotOffset(std::uint16_t station, std::uint16_t slotSize) {
  return kStationAreaOffset + static_cast<std::uint64_t>(station) * slotSize;
}

// The marker word as read from offset 1 (2 bytes): whether a station area follows.
inline bool MarksStationArea(host::ConstByteSpan marker) {
  return host::GetWord(marker, 0) == kStationAreaMarker;
}

// The bits of one slot.
class ChangeBits {
 public:
  ChangeBits() = default;
  ChangeBits(int keyCount, bool allOnes);

  // slot: at least the slot size of keyCount.
  static ChangeBits FromBytes(int keyCount, host::ConstByteSpan slot);

  void Set(int bit) { bytes_[bit / 8] |= static_cast<std::uint8_t>(1u << (bit % 8)); }
  bool Test(int bit) const { return (bytes_[bit / 8] >> (bit % 8)) & 1u; }
  bool AllOnes() const { return allOnes_; }
  bool Empty() const;
  int KeyCount() const { return keyCount_; }
  int SomethingChangedBit() const { return keyCount_ + 1; }
  bool SomethingChanged() const { return Test(SomethingChangedBit()); }
  const std::vector<std::uint8_t>& Bytes() const { return bytes_; }

 private:
  int keyCount_ = 0;
  bool allOnes_ = false;
  std::vector<std::uint8_t> bytes_;
};

// What a broadcast writes: the DIA file's bytes from the marker word to the end of the station
// area, built in memory from the old slots.
class StationAreaImage {
 public:
  static constexpr std::uint64_t kFileOffset = kMarker.offset;

  StationAreaImage(int keyCount, std::uint16_t maxStations);

  // Where the old slots go before the bits are merged (zeros when they are not read).
  host::ByteSpan Area();
  host::ByteSpan Slot(std::uint16_t station);
  void SetMarker();
  host::ConstByteSpan Bytes() const { return bytes_; }

 private:
  std::uint16_t slotSize_;
  std::vector<std::uint8_t> bytes_;
};

}  // namespace isam::dia
