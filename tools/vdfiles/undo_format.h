// VDFILES.UND, the undo file in the door's directory: every record that a vdfiles run is about
// to change, as it was, so that `vdfiles restore STAMP` can put it back. Runs append to it; each
// of a run's entries carries the run's stamp. This file is the one description of an entry:
//
//   offset  width  field
//   0       4      signature "VDU1"
//   4       20     the run's stamp: a length byte and up to 19 characters (20270104-202335)
//   24      1      what the run did to the record: 1 removed, 2 moved, 3 described anew
//   25      1      the table: 1 the board's file database, 2 the door's catalogue
//   26      1      flags: bit 0 set when the entry's file was moved along with it
//   27      1      0
//   28      4      the record number the entry had (signed, little-endian)
//   32      2      N, the length of the record that follows (unsigned, little-endian)
//   34      2      the area the entry was moved to; 0 unless it was moved
//   36      4      CRC-32 (zlib's) of bytes 0 to 35 and of the record (little-endian)
//   40      N      the whole record as it was (a board entry's extended part included)
//
// An entry that ends early or whose CRC does not match is passed over by its readers, which go on
// at the next signature: only a run whose append was cut short (a full disk, a power cut) leaves
// one, that run had changed nothing yet, and the runs after it appended behind it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/byte_fields.h"
#include "tools/vdfiles/entry.h"

namespace vdfiles {

inline constexpr char kUndoFileName[] = "VDFILES.UND";
inline constexpr char kUndoSignature[] = "VDU1";
inline constexpr std::size_t kUndoHeaderSize = 40;
inline constexpr std::size_t kStampCapacity = 19;

enum class UndoAction : std::uint8_t { kRemoved = 1, kMoved = 2, kDescribed = 3 };

inline constexpr std::uint8_t kFileMovedFlag = 0x01;

struct UndoEntry {
  std::string stamp;
  UndoAction action = UndoAction::kRemoved;
  TableKind table = TableKind::kCatalogue;
  bool fileMoved = false;
  std::int32_t recordNumber = 0;
  std::uint16_t movedTo = 0;
  std::vector<std::uint8_t> record;

  bool operator==(const UndoEntry&) const = default;
};

// The entry's bytes, header and record. The stamp is cut to its capacity, the record to 65535
// bytes (no record of either table comes near).
std::vector<std::uint8_t> EncodeUndoEntry(const UndoEntry& entry);

// The entry at the start of bytes and its size; nothing when the bytes hold no whole, intact
// entry there.
struct DecodedUndoEntry {
  UndoEntry entry;
  std::size_t size = 0;
};
std::optional<DecodedUndoEntry> DecodeUndoEntry(host::ConstByteSpan bytes);

}  // namespace vdfiles
