/*
 * Turns journal headers and entries into fixed-size blocks and back. An encoder starts from a
 * zeroed block, writes the fields at the offsets of the layout tables and seals the block last; a
 * decoder checks marker and checksum before it takes any field. Both sides name the same fields,
 * so a change to one needs the matching change in the other. No file is touched here, and an
 * entry's journal number is handed back without being compared with a header's.
 */
#include "post/journal_format.h"

#include <algorithm>

namespace post::journal {
namespace {

constexpr std::array<std::uint8_t, 8> kMagic = {'V', 'D', 'P', 'O', 'S', 'T', 'J', 0x1A};
constexpr std::array<std::uint8_t, 4> kEntryTag = {'V', 'D', 'J', 'E'};

// The reflected CRC-32 of zlib and PKZIP (polynomial EDB88320h), a table built once.
const std::array<std::uint32_t, 256>& CrcTable() {
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> built{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      // One round for each bit of n: when the bit shifted out is 1, the polynomial is folded in.
      // For n = 128, seven plain shifts leave 1 and the eighth gives EDB88320h, so that is
      // built[128].
      for (int k = 0; k < 8; ++k) c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      built[n] = c;
    }
    return built;
  }();
  return table;
}

// The 8-byte fields, as two little-endian longs, low first.
void PutQuad(host::ByteSpan bytes, const host::ByteField& field, std::uint64_t value) {
  host::PutUnsignedLong(bytes, field.offset, static_cast<std::uint32_t>(value));
  host::PutUnsignedLong(bytes, field.offset + 4, static_cast<std::uint32_t>(value >> 32));
}

std::uint64_t GetQuad(host::ConstByteSpan bytes, const host::ByteField& field) {
  // Each half is widened to 64 bits before the shift, since shifting a 32-bit value by 32 is
  // undefined. Low 1 and high 2 give 200000001h.
  return std::uint64_t{host::GetUnsignedLong(bytes, field.offset)} |
         (std::uint64_t{host::GetUnsignedLong(bytes, field.offset + 4)} << 32);
}

void PutBytes(host::ByteSpan bytes, const host::ByteField& field,
              std::span<const std::uint8_t> value) {
  // The smaller of the two lengths is copied: a long value cannot run into the next field, and a
  // short one leaves the rest of the field as it was, zero in a fresh block.
  std::copy_n(value.begin(), std::min(value.size(), field.width),
              bytes.begin() + static_cast<std::ptrdiff_t>(field.offset));
}

bool HasBytes(host::ConstByteSpan bytes, const host::ByteField& field,
              std::span<const std::uint8_t> value) {
  // The lengths are compared first, so the bytes read from the block are exactly those of the
  // field.
  return value.size() == field.width &&
         std::equal(value.begin(), value.end(),
                    bytes.begin() + static_cast<std::ptrdiff_t>(field.offset));
}

// Has to be the last write to a block: a byte changed afterwards no longer agrees with the
// checksum, and the decoders refuse the block.
void Seal(Block& block) {
  host::PutUnsignedLong(block, kChecksumOffset,
                        Crc32(std::span<const std::uint8_t>(block.data(), kChecksumOffset)));
}

bool Sealed(host::ConstByteSpan block) {
  return host::GetUnsignedLong(block, kChecksumOffset) ==
         Crc32(std::span<const std::uint8_t>(block.data(), kChecksumOffset));
}

// Accepts 1 to 8 and refuses 0 and 9. The bounds are the first and last steps, so a step added
// after kSettingAside must become the upper bound here, or its entries decode to nothing.
bool KnownStep(std::uint8_t step) {
  return step >= static_cast<std::uint8_t>(Step::kFinished) &&
         step <= static_cast<std::uint8_t>(Step::kSettingAside);
}

}  // namespace

std::uint32_t Crc32(std::span<const std::uint8_t> bytes) {
  const auto& table = CrcTable();
  std::uint32_t c = 0xFFFFFFFFu;
  // The low byte of the running value, mixed with the input byte, picks the table entry. With no
  // input the loop is skipped and the two inversions cancel, giving 0.
  for (const std::uint8_t byte : bytes) c = table[(c ^ byte) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

std::uint32_t Crc32(std::string_view text) {
  return Crc32(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()),
                                             text.size()));
}

Block EncodeHeader(const Header& header) {
  namespace at = header_field;
  Block block{};
  PutBytes(block, at::kMagic, kMagic);
  host::PutWord(block, at::kVersion, kFormatVersion);
  host::PutWord(block, at::kBlockLength, static_cast<std::uint16_t>(kBlockSize));
  host::PutUnsignedLong(block, at::kJournalNumber.offset, header.journalNumber);
  PutQuad(block, at::kListInode, header.listInode);
  PutQuad(block, at::kListSize, header.listSize);
  // The signed time is stored as its 64-bit pattern and cast back by DecodeHeader, so times before
  // 1970 survive: -1 is written as eight FFh bytes.
  PutQuad(block, at::kListModified, static_cast<std::uint64_t>(header.listModifiedNanoseconds));
  Seal(block);
  return block;
}

std::optional<Header> DecodeHeader(std::span<const std::uint8_t, kBlockSize> block) {
  namespace at = header_field;
  // An intact block of another version or block size is refused too, because its fields could lie
  // elsewhere.
  if (!HasBytes(block, at::kMagic, kMagic) || !Sealed(block) ||
      host::GetWord(block, at::kVersion) != kFormatVersion ||
      host::GetWord(block, at::kBlockLength) != kBlockSize) {
    return std::nullopt;
  }
  Header header;
  header.journalNumber = host::GetUnsignedLong(block, at::kJournalNumber.offset);
  header.listInode = GetQuad(block, at::kListInode);
  header.listSize = GetQuad(block, at::kListSize);
  header.listModifiedNanoseconds = static_cast<std::int64_t>(GetQuad(block, at::kListModified));
  return header;
}

Block EncodeEntry(const Entry& entry) {
  namespace at = entry_field;
  Block block{};
  PutBytes(block, at::kTag, kEntryTag);
  host::PutUnsignedLong(block, at::kJournalNumber.offset, entry.journalNumber);
  host::PutLong(block, at::kLineNumber, entry.lineNumber);
  host::PutUnsignedLong(block, at::kLineChecksum.offset, entry.lineChecksum);
  host::PutByte(block, at::kStep, static_cast<std::uint8_t>(entry.step));
  host::PutByte(block, at::kDetail, entry.detail);
  host::PutLong(block, at::kRecordNumber, entry.recordNumber);
  host::PutUnsignedLong(block, at::kRecordChecksum.offset, entry.recordChecksum);
  PutQuad(block, at::kBulletinSize, entry.bulletinSize);
  PutBytes(block, at::kAccountBefore, entry.accountBefore);
  PutBytes(block, at::kAccountAfter, entry.accountAfter);
  Seal(block);
  return block;
}

std::optional<Entry> DecodeEntry(std::span<const std::uint8_t, kBlockSize> block) {
  namespace at = entry_field;
  // The step is checked apart from the checksum, which shows only that the block is as it was
  // sealed. The cast to Step below relies on this test.
  if (!HasBytes(block, at::kTag, kEntryTag) || !Sealed(block) ||
      !KnownStep(host::GetByte(block, at::kStep))) {
    return std::nullopt;
  }
  Entry entry;
  entry.journalNumber = host::GetUnsignedLong(block, at::kJournalNumber.offset);
  entry.lineNumber = host::GetLong(block, at::kLineNumber);
  entry.lineChecksum = host::GetUnsignedLong(block, at::kLineChecksum.offset);
  entry.step = static_cast<Step>(host::GetByte(block, at::kStep));
  // Handed over as the raw byte: its meaning depends on the step, and its range is not checked
  // here.
  entry.detail = host::GetByte(block, at::kDetail);
  entry.recordNumber = host::GetLong(block, at::kRecordNumber);
  entry.recordChecksum = host::GetUnsignedLong(block, at::kRecordChecksum.offset);
  entry.bulletinSize = GetQuad(block, at::kBulletinSize);
  std::copy_n(block.begin() + static_cast<std::ptrdiff_t>(at::kAccountBefore.offset), kAccountSize,
              entry.accountBefore.begin());
  std::copy_n(block.begin() + static_cast<std::ptrdiff_t>(at::kAccountAfter.offset), kAccountSize,
              entry.accountAfter.begin());
  return entry;
}

}  // namespace post::journal
