/*
 * Turns an undo entry into its stored bytes and back, both directions going through the same field
 * constants so that they cannot drift apart. Encoding fills in the whole entry before it computes
 * the CRC; decoding checks signature, length, CRC and value ranges, in that order, before it
 * builds an entry. Nothing is kept between calls.
 */
#include "tools/vdfiles/undo_format.h"

#include <zlib.h>

#include <algorithm>
#include <array>

namespace vdfiles {
namespace {

constexpr std::array<std::uint8_t, 4> kSignature = {kUndoSignature[0], kUndoSignature[1],
                                                    kUndoSignature[2], kUndoSignature[3]};
// The length byte and 19 characters make 20 bytes, from 4 up to the action at 24.
constexpr host::ByteField kStamp{4, kStampCapacity + 1};
constexpr host::ByteField kAction{24, 1};
constexpr host::ByteField kTable{25, 1};
constexpr host::ByteField kFlags{26, 1};
constexpr host::ByteField kRecordNumber{28, 4};
constexpr host::ByteField kRecordLength{32, 2};
constexpr host::ByteField kMovedTo{34, 2};
constexpr host::ByteField kCrc{36, 4};

// The header span may run past the header: only its first 36 bytes are taken, which leaves the CRC
// field out of its own sum.
std::uint32_t CrcOf(host::ConstByteSpan header, host::ConstByteSpan record) {
  uLong crc = crc32(0L, Z_NULL, 0);
  crc = crc32(crc, header.data(), static_cast<uInt>(kCrc.offset));
  crc = crc32(crc, record.data(), static_cast<uInt>(record.size()));
  return static_cast<std::uint32_t>(crc);
}

}  // namespace

std::vector<std::uint8_t> EncodeUndoEntry(const UndoEntry& entry) {
  // The length field has two bytes, so the same cut length serves for the field, the buffer and
  // the copy.
  const std::size_t length = std::min<std::size_t>(entry.record.size(), 0xFFFF);
  std::vector<std::uint8_t> bytes(kUndoHeaderSize + length, 0);
  std::copy(kSignature.begin(), kSignature.end(), bytes.begin());
  host::PutString(bytes, kStamp, entry.stamp);
  host::PutByte(bytes, kAction, static_cast<std::uint8_t>(entry.action));
  host::PutByte(bytes, kTable, static_cast<std::uint8_t>(entry.table));
  host::PutByte(bytes, kFlags, entry.fileMoved ? kFileMovedFlag : 0);
  host::PutLong(bytes, kRecordNumber, entry.recordNumber);
  host::PutWord(bytes, kRecordLength, static_cast<std::uint16_t>(length));
  host::PutWord(bytes, kMovedTo, entry.movedTo);
  std::copy_n(entry.record.begin(), length, bytes.begin() + kUndoHeaderSize);
  const host::ConstByteSpan all(bytes);
  // Must come last, because a field set after it would no longer match the sum.
  host::PutUnsignedLong(bytes, kCrc.offset, CrcOf(all, all.subspan(kUndoHeaderSize, length)));
  return bytes;
}

std::optional<DecodedUndoEntry> DecodeUndoEntry(host::ConstByteSpan bytes) {
  // The size is tested first: the comparison reads four bytes, and the subtraction below would
  // wrap on a shorter span.
  if (bytes.size() < kUndoHeaderSize ||
      !std::equal(kSignature.begin(), kSignature.end(), bytes.begin())) {
    return std::nullopt;
  }
  const std::size_t length = host::GetWord(bytes, kRecordLength);
  // With 50 bytes left and a stored length of 12, only 10 follow the header, so the entry counts
  // as cut short.
  if (bytes.size() - kUndoHeaderSize < length) return std::nullopt;
  const host::ConstByteSpan record = bytes.subspan(kUndoHeaderSize, length);
  if (host::GetUnsignedLong(bytes, kCrc.offset) != CrcOf(bytes, record)) {
    return std::nullopt;
  }
  const std::uint8_t action = host::GetByte(bytes, kAction);
  const std::uint8_t table = host::GetByte(bytes, kTable);
  // A matching CRC does not prove that the numbers name an enumerator, so they are checked before
  // the casts.
  if (action < 1 || action > 3 || table < 1 || table > 2) return std::nullopt;
  DecodedUndoEntry decoded;
  decoded.size = kUndoHeaderSize + length;
  UndoEntry& entry = decoded.entry;
  entry.stamp = host::GetString(bytes, kStamp);
  entry.action = static_cast<UndoAction>(action);
  entry.table = static_cast<TableKind>(table);
  entry.fileMoved = (host::GetByte(bytes, kFlags) & kFileMovedFlag) != 0;
  entry.recordNumber = host::GetLong(bytes, kRecordNumber);
  entry.movedTo = host::GetWord(bytes, kMovedTo);
  entry.record.assign(record.begin(), record.end());
  return decoded;
}

}  // namespace vdfiles
