// The journal that VDPOST keeps beside DOWNLOAD.DAT (DOWNLOAD.VDJ): a header block naming the list
// it belongs to, then entry blocks, each one step in the handling of one line of that list,
// appended in the order the steps were taken. Every block ends in a CRC-32 of the rest, so a
// block that a crash left half-written is recognised and passed over. This file is the one
// description of the blocks; all integers are little-endian, read and written through
// host/byte_fields.h.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "host/byte_fields.h"

namespace post::journal {

inline constexpr std::size_t kBlockSize = 160;
using Block = std::array<std::uint8_t, kBlockSize>;

// Header block (block 0).
//   offset  size  field
//        0     8  magic "VDPOSTJ" and 1Ah
//        8     2  format version (1)
//       10     2  block size (160)
//       12     4  journal number: drawn when the journal is begun, carried by every entry
//       16     8  the list's inode number
//       24     8  the list's size in bytes
//       32     8  the list's modification time, nanoseconds since 1970
//       40   116  zero
//      156     4  CRC-32 of bytes 0 to 155
namespace header_field {
inline constexpr host::ByteField kMagic{0, 8};
inline constexpr host::ByteField kVersion{8, 2};
inline constexpr host::ByteField kBlockLength{10, 2};
inline constexpr host::ByteField kJournalNumber{12, 4};
inline constexpr host::ByteField kListInode{16, 8};
inline constexpr host::ByteField kListSize{24, 8};
inline constexpr host::ByteField kListModified{32, 8};
inline constexpr host::ByteField kUnused{40, 116};
inline constexpr host::ByteField kChecksum{156, 4};
inline constexpr std::array kFields = {kMagic,         kVersion,   kBlockLength,
                                       kJournalNumber, kListInode, kListSize,
                                       kListModified,  kUnused,    kChecksum};
static_assert(host::FieldsAreContiguous(kFields) && host::LayoutSize(kFields) == kBlockSize);
}  // namespace header_field

// Entry block (blocks 1 and on).
//   offset  size  field
//        0     4  tag "VDJE"
//        4     4  journal number of the header it was written under
//        8     4  line number in the list, from 1 (blank lines counted)
//       12     4  CRC-32 of the line's text as read
//       16     1  step (Step below)
//       17     1  detail: the outcome of a finished line, or the bulletin (1 plain, 2 ANSI)
//       18     2  zero
//       20     4  record number: of the account, of the file record, or the one expected
//       24     4  CRC-32 of the file record's 291 logical bytes (posting begun)
//       28     4  zero
//       32     8  the bulletin's size before its announcement (announcing), or DOWNLOAD.BAD's
//                 before the line is appended to it (setting aside)
//       40    51  the account as read (re-credit intended)
//       91    51  the account as it is to be written (re-credit intended)
//      142    14  zero
//      156     4  CRC-32 of bytes 0 to 155
namespace entry_field {
inline constexpr host::ByteField kTag{0, 4};
inline constexpr host::ByteField kJournalNumber{4, 4};
inline constexpr host::ByteField kLineNumber{8, 4};
inline constexpr host::ByteField kLineChecksum{12, 4};
inline constexpr host::ByteField kStep{16, 1};
inline constexpr host::ByteField kDetail{17, 1};
inline constexpr host::ByteField kUnused1{18, 2};
inline constexpr host::ByteField kRecordNumber{20, 4};
inline constexpr host::ByteField kRecordChecksum{24, 4};
inline constexpr host::ByteField kUnused2{28, 4};
inline constexpr host::ByteField kBulletinSize{32, 8};
inline constexpr host::ByteField kAccountBefore{40, 51};
inline constexpr host::ByteField kAccountAfter{91, 51};
inline constexpr host::ByteField kUnused3{142, 14};
inline constexpr host::ByteField kChecksum{156, 4};
inline constexpr std::array kFields = {
    kTag,          kJournalNumber, kLineNumber,   kLineChecksum,   kStep,
    kDetail,       kUnused1,       kRecordNumber, kRecordChecksum, kUnused2,
    kBulletinSize, kAccountBefore, kAccountAfter, kUnused3,        kChecksum};
static_assert(host::FieldsAreContiguous(kFields) && host::LayoutSize(kFields) == kBlockSize);
}  // namespace entry_field

// Both blocks end in the checksum of all bytes before it.
static_assert(header_field::kChecksum.offset == entry_field::kChecksum.offset);
inline constexpr std::size_t kChecksumOffset = entry_field::kChecksum.offset;
inline constexpr std::uint16_t kFormatVersion = 1;
// The door's user record, kept whole in a re-credit's entry.
inline constexpr std::size_t kAccountSize = entry_field::kAccountBefore.width;
using AccountImage = std::array<std::uint8_t, kAccountSize>;

enum class Step : std::uint8_t {
  kFinished = 1,          // the line is done with; detail: Outcome
  kRecreditIntended = 2,  // the account is about to be written from before to after
  kPostingBegun = 3,      // the file record is about to be added as the record expected
  kRecordAdded = 4,       // the file record is in the table under record number
  kPostingReported = 5,   // the addition is on the screen and in VD.LOG
  kAnnouncing = 6,        // the bulletin (detail) is about to get the announcement
  kAnnounced = 7,         // the bulletin (detail) has it
  kSettingAside = 8,      // the line is about to be appended to DOWNLOAD.BAD (of the size given)
};

enum class Outcome : std::uint8_t {
  kNone = 0,
  kPosted = 1,
  kAlreadyListed = 2,
  kRecredited = 3,
  kLeftToTheSysop = 4,  // a re-credit that could not be decided after an interrupted run
  kSetAside = 5,        // appended to DOWNLOAD.BAD, not posted nor re-credited (--set-aside)
};

enum class Bulletin : std::uint8_t { kPlain = 1, kAnsi = 2 };

struct Header {
  std::uint32_t journalNumber = 0;
  std::uint64_t listInode = 0;
  std::uint64_t listSize = 0;
  std::int64_t listModifiedNanoseconds = 0;

  bool operator==(const Header&) const = default;
};

struct Entry {
  std::uint32_t journalNumber = 0;
  std::int32_t lineNumber = 0;
  std::uint32_t lineChecksum = 0;
  Step step = Step::kFinished;
  std::uint8_t detail = 0;
  std::int32_t recordNumber = 0;
  std::uint32_t recordChecksum = 0;
  std::uint64_t bulletinSize = 0;
  AccountImage accountBefore{};
  AccountImage accountAfter{};

  bool operator==(const Entry&) const = default;
};

std::uint32_t Crc32(std::span<const std::uint8_t> bytes);
std::uint32_t Crc32(std::string_view text);

Block EncodeHeader(const Header& header);
// Nothing when the block is not a sound header of this format.
std::optional<Header> DecodeHeader(std::span<const std::uint8_t, kBlockSize> block);

Block EncodeEntry(const Entry& entry);
// Nothing when the block is not a sound entry (torn, overwritten, an unknown step).
std::optional<Entry> DecodeEntry(std::span<const std::uint8_t, kBlockSize> block);

}  // namespace post::journal
