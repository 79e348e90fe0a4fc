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
      for (int k = 0; k < 8; ++k) c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      built[n] = c;
    }
    return built;
  }();
  return table;
}

template <typename Unsigned>
void Put(Block& block, std::size_t offset, Unsigned value) {
  for (std::size_t i = 0; i < sizeof(Unsigned); ++i) {
    block[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
  }
}

template <typename Unsigned>
Unsigned Get(std::span<const std::uint8_t, kBlockSize> block, std::size_t offset) {
  Unsigned value = 0;
  for (std::size_t i = 0; i < sizeof(Unsigned); ++i) {
    value = static_cast<Unsigned>(value | (static_cast<Unsigned>(block[offset + i]) << (8 * i)));
  }
  return value;
}

void Seal(Block& block) {
  Put<std::uint32_t>(block, kChecksumOffset,
                     Crc32(std::span<const std::uint8_t>(block.data(), kChecksumOffset)));
}

bool Sealed(std::span<const std::uint8_t, kBlockSize> block) {
  return Get<std::uint32_t>(block, kChecksumOffset) ==
         Crc32(std::span<const std::uint8_t>(block.data(), kChecksumOffset));
}

bool KnownStep(std::uint8_t step) {
  return step >= static_cast<std::uint8_t>(Step::kFinished) &&
         step <= static_cast<std::uint8_t>(Step::kAnnounced);
}

}  // namespace

std::uint32_t Crc32(std::span<const std::uint8_t> bytes) {
  const auto& table = CrcTable();
  std::uint32_t c = 0xFFFFFFFFu;
  for (const std::uint8_t byte : bytes) c = table[(c ^ byte) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

std::uint32_t Crc32(std::string_view text) {
  return Crc32(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()),
                                             text.size()));
}

Block EncodeHeader(const Header& header) {
  namespace at = header_offset;
  Block block{};
  std::copy(kMagic.begin(), kMagic.end(), block.begin() + at::kMagic);
  Put<std::uint16_t>(block, at::kVersion, kFormatVersion);
  Put<std::uint16_t>(block, at::kBlockSize, static_cast<std::uint16_t>(kBlockSize));
  Put<std::uint32_t>(block, at::kJournalNumber, header.journalNumber);
  Put<std::uint64_t>(block, at::kListInode, header.listInode);
  Put<std::uint64_t>(block, at::kListSize, header.listSize);
  Put<std::uint64_t>(block, at::kListModified,
                     static_cast<std::uint64_t>(header.listModifiedNanoseconds));
  Seal(block);
  return block;
}

std::optional<Header> DecodeHeader(std::span<const std::uint8_t, kBlockSize> block) {
  namespace at = header_offset;
  if (!std::equal(kMagic.begin(), kMagic.end(), block.begin() + at::kMagic) || !Sealed(block) ||
      Get<std::uint16_t>(block, at::kVersion) != kFormatVersion ||
      Get<std::uint16_t>(block, at::kBlockSize) != kBlockSize) {
    return std::nullopt;
  }
  Header header;
  header.journalNumber = Get<std::uint32_t>(block, at::kJournalNumber);
  header.listInode = Get<std::uint64_t>(block, at::kListInode);
  header.listSize = Get<std::uint64_t>(block, at::kListSize);
  header.listModifiedNanoseconds =
      static_cast<std::int64_t>(Get<std::uint64_t>(block, at::kListModified));
  return header;
}

Block EncodeEntry(const Entry& entry) {
  namespace at = entry_offset;
  Block block{};
  std::copy(kEntryTag.begin(), kEntryTag.end(), block.begin() + at::kTag);
  Put<std::uint32_t>(block, at::kJournalNumber, entry.journalNumber);
  Put<std::uint32_t>(block, at::kLineNumber, static_cast<std::uint32_t>(entry.lineNumber));
  Put<std::uint32_t>(block, at::kLineChecksum, entry.lineChecksum);
  block[at::kStep] = static_cast<std::uint8_t>(entry.step);
  block[at::kDetail] = entry.detail;
  Put<std::uint32_t>(block, at::kRecordNumber, static_cast<std::uint32_t>(entry.recordNumber));
  Put<std::uint32_t>(block, at::kRecordChecksum, entry.recordChecksum);
  Put<std::uint64_t>(block, at::kBulletinSize, entry.bulletinSize);
  std::copy(entry.accountBefore.begin(), entry.accountBefore.end(),
            block.begin() + at::kAccountBefore);
  std::copy(entry.accountAfter.begin(), entry.accountAfter.end(),
            block.begin() + at::kAccountAfter);
  Seal(block);
  return block;
}

std::optional<Entry> DecodeEntry(std::span<const std::uint8_t, kBlockSize> block) {
  namespace at = entry_offset;
  if (!std::equal(kEntryTag.begin(), kEntryTag.end(), block.begin() + at::kTag) || !Sealed(block) ||
      !KnownStep(block[at::kStep])) {
    return std::nullopt;
  }
  Entry entry;
  entry.journalNumber = Get<std::uint32_t>(block, at::kJournalNumber);
  entry.lineNumber = static_cast<std::int32_t>(Get<std::uint32_t>(block, at::kLineNumber));
  entry.lineChecksum = Get<std::uint32_t>(block, at::kLineChecksum);
  entry.step = static_cast<Step>(block[at::kStep]);
  entry.detail = block[at::kDetail];
  entry.recordNumber = static_cast<std::int32_t>(Get<std::uint32_t>(block, at::kRecordNumber));
  entry.recordChecksum = Get<std::uint32_t>(block, at::kRecordChecksum);
  entry.bulletinSize = Get<std::uint64_t>(block, at::kBulletinSize);
  std::copy_n(block.begin() + at::kAccountBefore, kAccountSize, entry.accountBefore.begin());
  std::copy_n(block.begin() + at::kAccountAfter, kAccountSize, entry.accountAfter.begin());
  return entry;
}

}  // namespace post::journal
