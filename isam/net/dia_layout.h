// Layout of the DIA file that coordinates stations sharing a table: the gate byte, the marker
// word that tells a station area from a change log, and one change-notification slot per station.
// Also the change bits kept in a slot, and exact reads and writes with engine failure codes.
#pragma once

#include <cstdint>
#include <vector>

#include "host/file.h"
#include "isam/error_codes.h"

namespace isam::dia {

constexpr std::uint64_t kGateOffset = 0;
constexpr std::uint64_t kGateLength = 1;
constexpr std::uint64_t kMarkerOffset = 1;
constexpr std::uint16_t kStationAreaMarker = 2000;
constexpr std::uint64_t kStationAreaOffset = 3;
// A new DIA file holds only the gate byte.
constexpr std::uint64_t kFreshSize = 1;
// A broadcast rewrites the station area in pieces of at most this many bytes.
constexpr std::uint32_t kBroadcastPiece = 513;

// Bytes per station slot: one bit per header (0 = data file), one "something changed" bit.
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

// The bits of one slot: bit i (0..key count) means header i changed, bit key count + 1 means
// something changed at all. Bit b lives in byte b / 8 at position b % 8.
class ChangeBits {
 public:
  ChangeBits() = default;
  ChangeBits(int keyCount, bool allOnes);

  static ChangeBits FromBytes(int keyCount, const std::uint8_t* bytes);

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

// Reads exactly length bytes: 0, 10070 when the file is shorter, or the mapped DOS failure.
Code ReadExact(host::File& file, std::uint64_t position, void* buffer, std::size_t length);
// Writes exactly length bytes: 0, 10075 when the disk is full, or the mapped DOS failure.
Code WriteExact(host::File& file, std::uint64_t position, const void* buffer, std::size_t length);
Code Flush(host::File& file);
Code Truncate(host::File& file, std::uint64_t position);

inline std::uint16_t GetWord(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
inline void PutWord(std::uint8_t* p, std::uint16_t value) {
  p[0] = static_cast<std::uint8_t>(value);
  p[1] = static_cast<std::uint8_t>(value >> 8);
}
inline std::int32_t GetLong(const std::uint8_t* p) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0]) |
                                   (static_cast<std::uint32_t>(p[1]) << 8) |
                                   (static_cast<std::uint32_t>(p[2]) << 16) |
                                   (static_cast<std::uint32_t>(p[3]) << 24));
}
inline void PutLong(std::uint8_t* p, std::int32_t value) {
  auto v = static_cast<std::uint32_t>(value);
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

}  // namespace isam::dia
