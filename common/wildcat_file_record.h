// The board's file record in its file database ALLFILES: a 291-byte logical record plus an
// extended part, stored as 297-byte physical records through the variable-length record support.
// This file is the one description of its layout and of the table's six keys.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/table_definition.h"
#include "host/byte_fields.h"

namespace common::wildcat {

// Table definition.
inline constexpr std::size_t kPhysicalRecordLength = 297;
inline constexpr std::size_t kLogicalRecordLength = 291;
inline constexpr std::size_t kExtendedPartCapacity = 2048;
// 291 + 2048 = 2339 bytes, so a record with the longest extended part fits in one buffer.
inline constexpr std::size_t kRecordBufferLength = kLogicalRecordLength + kExtendedPartCapacity;
inline constexpr const char* kTableBaseName = "ALLFILES";

// The length is that of the finished key in bytes, after packing and joining, not that of the text
// it comes from.
struct KeyDefinition {
  std::uint8_t length;
  bool duplicatesAllowed;
};
inline constexpr int kKeyCount = 6;
// Index numbers start at 1 but the array at 0, so index n is described by kKeys[n - 1]. Joined
// keys add up their parts: key 2 is 2 + 9 bytes, key 3 is 2 + 2 + 4 and key 4 is 1 + 9. A change
// to the name key's length therefore changes keys 2 and 4 as well.
inline constexpr std::array<KeyDefinition, kKeyCount> kKeys = {{
    {9, false},   // 1 name
    {11, false},  // 2 area number, name
    {8, true},    // 3 area number, date 1, time 1
    {10, false},  // 4 password digit, name
    {19, true},   // 5 uploader
    {8, true},    // 6 one entry per keyword
}};
inline constexpr int kNameIndex = 1;
inline constexpr int kKeywordIndex = 6;
// The arguments of CreateTable for the table: 297-byte records and the six keys above.
TableDefinition FileTableDefinition();

// Field offsets in the logical record.
inline constexpr std::size_t kRecordLinkOffset = 0;
inline constexpr std::size_t kFileSizeOffset = 4;
// A string field takes one byte more than its capacity, for the length in front: the name fills
// bytes 8 to 20, so the password starts at 21.
inline constexpr std::size_t kFileNameOffset = 8;
inline constexpr std::size_t kFileNameCapacity = 12;
inline constexpr std::size_t kPasswordOffset = 21;
inline constexpr std::size_t kPasswordCapacity = 14;
// Each date is a 2-byte word and each time a 4-byte integer, which puts the four fields at 36, 38,
// 42 and 44 and the uploader at 48.
inline constexpr std::size_t kDate1Offset = 36;
inline constexpr std::size_t kTime1Offset = 38;
inline constexpr std::size_t kDate2Offset = 42;
inline constexpr std::size_t kTime2Offset = 44;
inline constexpr std::size_t kUploaderOffset = 48;
inline constexpr std::size_t kUploaderCapacity = 25;
inline constexpr std::size_t kDescriptionOffset = 74;
inline constexpr std::size_t kDescriptionCapacity = 60;
// Counts only the bytes of the extended part, which follows the 291 fixed bytes; it does not
// include the fixed part.
inline constexpr std::size_t kExtendedLengthOffset = 135;
inline constexpr std::size_t kFlagsOffset = 137;
inline constexpr std::size_t kReserved1Offset = 139;
inline constexpr std::size_t kReserved2Offset = 141;
inline constexpr std::size_t kAreaNumberOffset = 143;
inline constexpr std::size_t kKeywordsOffset = 145;
// The length byte plus 10 characters; the six slots fill bytes 145 to 210.
inline constexpr std::size_t kKeywordSlotSize = 11;
inline constexpr std::size_t kKeywordCapacity = 10;
inline constexpr int kKeywordSlots = 6;
// Starts right after the last keyword slot and runs to the end of the fixed part, 80 bytes in all.
inline constexpr std::size_t kRemainderOffset = 211;

// Flag bit 3: the file is protected by a password.
inline constexpr std::uint16_t kPasswordFlag = 0x0008;

// The byte buffer is the only state. Getters decode from it and setters encode into it on each
// call, so a record read straight into bytes() is visible through the getters at once, with no
// separate decoding step.
class FileRecord {
 public:
  // The array has no initializer of its own, so without this a new record would hold indeterminate
  // bytes.
  FileRecord() { Clear(); }
  void Clear() { bytes_.fill(0); }

  std::int32_t RecordLink() const { return host::GetLong(bytes_, kRecordLinkOffset); }
  void SetRecordLink(std::int32_t value) { host::PutLong(bytes_, kRecordLinkOffset, value); }
  std::int32_t FileSize() const { return host::GetLong(bytes_, kFileSizeOffset); }
  void SetFileSize(std::int32_t value) { host::PutLong(bytes_, kFileSizeOffset, value); }
  std::string FileName() const {
    return host::GetString(bytes_, kFileNameOffset, kFileNameCapacity);
  }
  void SetFileName(std::string_view text) {
    host::PutString(bytes_, kFileNameOffset, kFileNameCapacity, text);
  }
  std::string Password() const {
    return host::GetString(bytes_, kPasswordOffset, kPasswordCapacity);
  }
  // Leaves the flag word alone. Key 4 takes its digit from kPasswordFlag and not from this text,
  // so a caller that sets or removes a password must also update the flags.
  void SetPassword(std::string_view text) {
    host::PutString(bytes_, kPasswordOffset, kPasswordCapacity, text);
  }
  std::uint16_t Date1() const { return host::GetWord(bytes_, kDate1Offset); }
  void SetDate1(std::uint16_t value) { host::PutWord(bytes_, kDate1Offset, value); }
  std::int32_t Time1() const { return host::GetLong(bytes_, kTime1Offset); }
  void SetTime1(std::int32_t value) { host::PutLong(bytes_, kTime1Offset, value); }
  std::uint16_t Date2() const { return host::GetWord(bytes_, kDate2Offset); }
  void SetDate2(std::uint16_t value) { host::PutWord(bytes_, kDate2Offset, value); }
  std::int32_t Time2() const { return host::GetLong(bytes_, kTime2Offset); }
  void SetTime2(std::int32_t value) { host::PutLong(bytes_, kTime2Offset, value); }
  std::string Uploader() const {
    return host::GetString(bytes_, kUploaderOffset, kUploaderCapacity);
  }
  void SetUploader(std::string_view text) {
    host::PutString(bytes_, kUploaderOffset, kUploaderCapacity, text);
  }
  std::string Description() const {
    return host::GetString(bytes_, kDescriptionOffset, kDescriptionCapacity);
  }
  void SetDescription(std::string_view text) {
    host::PutString(bytes_, kDescriptionOffset, kDescriptionCapacity, text);
  }
  std::uint16_t ExtendedLength() const { return host::GetWord(bytes_, kExtendedLengthOffset); }
  // Stores the number as given and writes no extended data; the caller places that data in the
  // buffer from byte 291 on. The limit of 2048 is applied by StoredLength.
  void SetExtendedLength(std::uint16_t value) {
    host::PutWord(bytes_, kExtendedLengthOffset, value);
  }
  std::uint16_t Flags() const { return host::GetWord(bytes_, kFlagsOffset); }
  void SetFlags(std::uint16_t value) { host::PutWord(bytes_, kFlagsOffset, value); }
  void SetReserved(std::uint16_t first, std::uint16_t second) {
    host::PutWord(bytes_, kReserved1Offset, first);
    host::PutWord(bytes_, kReserved2Offset, second);
  }
  std::uint16_t AreaNumber() const { return host::GetWord(bytes_, kAreaNumberOffset); }
  void SetAreaNumber(std::uint16_t value) { host::PutWord(bytes_, kAreaNumberOffset, value); }
  // Slots are numbered 1 to 6.
  std::string Keyword(int slot) const {
    return host::GetString(bytes_, KeywordOffset(slot), kKeywordCapacity);
  }
  void SetKeyword(int slot, std::string_view text) {
    host::PutString(bytes_, KeywordOffset(slot), kKeywordCapacity, text);
  }
  // Changes byte 211 only; the other 79 bytes of the remainder keep their values.
  void SetRemainderFirstByte(std::uint8_t value) { bytes_[kRemainderOffset] = value; }

  // Logical length: the fixed part plus the extended part, never beyond the buffer.
  std::size_t StoredLength() const;

  // Spans the whole 2339-byte buffer, whatever the record holds; StoredLength tells how much of it
  // belongs to the record.
  host::ByteSpan bytes() { return bytes_; }
  host::ConstByteSpan bytes() const { return bytes_; }

 private:
  // Slot 1 gives 145 and slot 6 gives 200. The slot is not checked here, so callers must keep it
  // within 1 to 6.
  static constexpr std::size_t KeywordOffset(int slot) {
    return kKeywordsOffset + static_cast<std::size_t>(slot - 1) * kKeywordSlotSize;
  }
  std::array<std::uint8_t, kRecordBufferLength> bytes_;
};

}  // namespace common::wildcat
