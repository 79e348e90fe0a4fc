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
// written there. Every region locked in the file is listed in file/lock_map.h.
//
// The word at the marker (offset 1) tells what the file holds:
//   2000     a station area follows (kStationAreaMarker); in a change log, the log's end
//   1000     a change log whose first entry is a header image (log_entries.h)
//   1..62    a change log whose first entry is a page image (its item count)
//   0xFFFF   the rebuild mark: a rebuild is putting new files in place (rebuild/table_lock.h)
// The file's states, as ClassifyDia tells them, and how the file moves between them:
//   fresh         the gate byte alone: created so, or a log cut back to it
//   station area  the marker 2000 and the slots
//   change log    entries from offset 1 (save mode)
//   rebuild mark  0xFFFF at the marker
//
//   fresh        --a broadcast (an open with Net, UnlockTable)-->     station area
//   fresh        --the first append of a save-mode change-->          change log
//   station area --the first append (the area is cut away first)-->   change log
//   station area --LockTable in save mode (the log reset)-->          fresh
//   change log   --the change done, or replayed (the log reset)-->    fresh
//   any          --a rebuild putting its new files in place-->        rebuild mark
//   rebuild mark --the rebuild done: a fresh file is made fresh
//                  again, any other gets the station area (all bits)--> fresh, station area
// An engine takes a rebuild mark for a change log whose replay fails (10180), so a station
// leaves the table alone until the rebuild is done.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "host/byte_fields.h"
#include "host/file.h"

namespace isam::dia {

inline constexpr host::ByteField kGate{0, 1};
inline constexpr host::ByteField kMarker{1, 2};
inline constexpr std::array kFixedFields = {kGate, kMarker};
static_assert(host::FieldsAreContiguous(kFixedFields));
inline constexpr std::uint64_t kStationAreaOffset = host::LayoutSize(kFixedFields);
inline constexpr std::uint16_t kStationAreaMarker = 2000;
inline constexpr std::uint16_t kHeaderImageWord = 1000;
// Neither a page image's item count (1..62), a header image's word nor a station area's marker.
inline constexpr std::uint16_t kRebuildMark = 0xFFFF;
// A new DIA file holds only the gate byte.
inline constexpr std::uint64_t kFreshSize = kGate.End();
// A broadcast rewrites the station area in pieces of at most this many bytes.
inline constexpr std::uint32_t kBroadcastPiece = 513;
inline constexpr std::uint64_t kTurnOffset = std::uint64_t{1} << 40;
inline constexpr std::uint64_t TurnWaitPlace(std::uint16_t station) {
  return kTurnOffset + station;
}

inline constexpr std::uint16_t SlotSize(int keyCount) {
  return static_cast<std::uint16_t>((keyCount + 1) / 8 + 1);
}
inline constexpr std::uint32_t StationAreaLength(int keyCount, std::uint16_t maxStations) {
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

// What a DIA file holds (the diagram above).
enum class DiaContent { kFresh, kStationArea, kChangeLog, kRebuildMark };

struct DiaState {
  DiaContent content = DiaContent::kFresh;
  // A station area: how many station slots of the key count's size follow the marker, when the
  // bytes after it are whole slots; 0 otherwise.
  std::uint64_t slots = 0;
};

// The one classifier of a DIA file of the given size: at most the gate byte is fresh; else the
// marker word decides (one that cannot be read is a log's). OpenTable takes a station area as
// clean only when it has exactly MaxStations + 1 slots, the rebuild when it has 2..251.
DiaState ClassifyDia(host::File& dia, std::uint64_t size, int keyCount);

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
