// The layout of the compressed, indexed help file (VDSETUP.HLP): header fields, the tables that
// follow it and the control bytes of a decoded topic text. The reader (help_file.h) and the help
// compiler (tools/vdhelpc) both go through these names, so the format is written down only here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "host/byte_fields.h"

namespace screen::help_format {

// Header, at offset 0. All numbers are little-endian (host/byte_fields.h reads and writes them).
inline constexpr std::size_t kHeaderSize = 34;
inline constexpr std::size_t kMagicOffset = 0;
inline constexpr std::size_t kMagicSize = 4;
inline constexpr char kMagic[kMagicSize + 1] = "OPH1";
inline constexpr std::size_t kTopicCountOffset = 4;         // word: topics run from 1 to this
inline constexpr std::size_t kBufferSizeOffset = 6;         // word: largest decoded topic text
inline constexpr std::size_t kIndexCountOffset = 8;         // word: entries of the topic index
inline constexpr std::size_t kNameTableSizeOffset = 10;     // word: 0 when topics have no names
inline constexpr std::size_t kLongestNameOffset = 12;       // byte: longest of all names
inline constexpr std::size_t kLongestIndexNameOffset = 13;  // byte: longest name in the index
inline constexpr std::size_t kTextWidthOffset = 14;         // byte: width of a window without edge
inline constexpr std::size_t kReservedOffset = 15;          // byte: always 0
inline constexpr std::size_t kLongestLineOffset = 16;       // word: sideways scrolling stops here
inline constexpr std::size_t kDecodingTableOffset = 18;
inline constexpr std::size_t kDecodingTableSize = 16;  // 15 codes used, the 16th byte is not

// Tables after the header, in this order:
//   name offsets  2 bytes per topic (kNoName when the topic has no name)
//   name table    S bytes of names: complemented length byte, complemented characters
//   topic index   2 bytes per entry: topic numbers in display order
//   topic table   6 bytes per topic: 32-bit offset of the compressed text (kAbsentTopic when
//                 the topic does not exist), 16-bit compressed length
inline constexpr std::size_t kNameOffsetSize = 2;
inline constexpr std::size_t kIndexEntrySize = 2;
inline constexpr std::size_t kTopicEntrySize = 6;
inline constexpr std::size_t kTopicEntryLengthOffset = 4;
inline constexpr std::uint16_t kNoName = 0xFFFF;
inline constexpr std::uint32_t kAbsentTopic = 0xFFFFFFFF;

// Name length byte: the complement's low 7 bits are the length, bit 7 of the stored byte marks a
// name that a search by name may find.
inline constexpr std::uint8_t kNameLengthMask = 0x7F;
inline constexpr std::uint8_t kSearchableBit = 0x80;
inline constexpr std::size_t kLongestName = 127;

// Compressed text: 4-bit codes, low half of a byte first. Codes below kLiteralCode stand for the
// decoding table's bytes; kLiteralCode is followed by two codes (low half first) forming a byte.
inline constexpr int kTableCodes = 15;
inline constexpr std::uint8_t kLiteralCode = 15;

// Control bytes of a decoded topic text; every other byte is a character.
inline constexpr std::uint8_t kEndOfTopic = 0x00;
inline constexpr std::uint8_t kEmphasisA = 0x01;
inline constexpr std::uint8_t kEmphasisB = 0x02;
inline constexpr std::uint8_t kEmphasisC = 0x03;
inline constexpr std::uint8_t kCrossReference = 0x04;      // followed by the 16-bit topic number
inline constexpr std::uint8_t kCrossReferenceText = 0x05;  // around the visible text
inline constexpr std::uint8_t kLineEndFormFeed = 0x0C;
inline constexpr std::uint8_t kLineEnd = 0x0D;
inline constexpr int kMostOpenEmphases = 4;

// An emphasis code closes the emphasis when it is the innermost one open, and otherwise opens it
// (beyond kMostOpenEmphases it is passed over). The viewer and the compiler's listing both follow
// the codes this way, so a listing compiles back to the same codes.
inline void FollowEmphasis(std::vector<std::uint8_t>* open, std::uint8_t code) {
  if (!open->empty() && open->back() == code) {
    open->pop_back();
  } else if (static_cast<int>(open->size()) < kMostOpenEmphases) {
    open->push_back(code);
  }
}

// The topic number after the kCrossReference byte at position, or 0 when the text ends before
// both of its bytes; the caller steps over the two bytes either way.
inline int CrossReferenceTopic(std::string_view decoded, std::size_t position) {
  if (position + 2 >= decoded.size()) return 0;
  return host::GetWord(host::BytesOf(decoded), position + 1);
}

// The toolkit's number for a file that is no help file, beyond the DOS error numbers of opening
// and reading the header.
inline constexpr int kSetupWrongMagic = 8220;

}  // namespace screen::help_format
