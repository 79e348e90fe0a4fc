// The VD file database: the door's catalogue of files, one 154-byte record per file, found by
// name, by area and date, by date or by keyword. This is the one place that knows the record's
// layout, the table definition and how each of its four keys is built.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/table_definition.h"
#include "host/byte_fields.h"
#include "isam/key_string.h"

namespace common {

inline constexpr std::size_t kVdFileRecordSize = 154;
inline constexpr std::size_t kVdFileNameCapacity = 12;
inline constexpr std::size_t kVdFileDescriptionCapacity = 60;
inline constexpr std::size_t kVdFileKeywordSlots = 6;
inline constexpr std::size_t kVdFileKeywordCapacity = 10;

// Byte offsets within the record (integers little-endian, strings length-prefixed).
namespace vd_file_offset {
inline constexpr std::size_t kRecordLink = 0;    // 4 bytes, the engine's deleted-record chain
inline constexpr std::size_t kFileSize = 4;      // signed 32-bit
inline constexpr std::size_t kFileName = 8;      // string[12]
inline constexpr std::size_t kFileDate = 21;     // day number
inline constexpr std::size_t kSecondDate = 23;   // day number
inline constexpr std::size_t kDescription = 25;  // string[60]
inline constexpr std::size_t kAreaNumber = 86;   // unsigned 16-bit
inline constexpr std::size_t kKeywords = 88;     // 6 x string[10]
inline constexpr std::size_t kKeywordStride = kVdFileKeywordCapacity + 1;
}  // namespace vd_file_offset

// Table definition: four keys, the name key unique, the others allowing duplicates.
inline constexpr int kVdFileKeyCount = 4;
inline constexpr int kVdFileNameKey = 1;
inline constexpr int kVdFileAreaDateKey = 2;
inline constexpr int kVdFileDateKey = 3;
inline constexpr int kVdFileKeywordKey = 4;
inline constexpr std::array<int, kVdFileKeyCount> kVdFileKeyLengths = {9, 4, 2, 8};
inline constexpr std::array<bool, kVdFileKeyCount> kVdFileKeyAllowsDuplicates = {false, true, true,
                                                                                 true};
// The arguments of CreateTable for the table: 154-byte records and the four keys above.
TableDefinition VdFileTableDefinition();

struct VdFileRecord {
  std::int32_t recordLink = 0;
  std::int32_t fileSize = 0;
  std::string fileName;  // at most 12 characters
  std::uint16_t fileDate = 0;
  std::uint16_t secondDate = 0;
  std::string description;  // at most 60 characters
  std::uint16_t areaNumber = 0;
  std::array<std::string, kVdFileKeywordSlots> keywords;  // at most 10 characters each

  bool operator==(const VdFileRecord&) const = default;
};

using VdFileRecordBytes = std::array<std::uint8_t, kVdFileRecordSize>;

// Strings longer than their field are cut; bytes after a string's length are written as 0.
VdFileRecordBytes EncodeVdFileRecord(const VdFileRecord& record);
// bytes: a whole record. A length byte larger than its field is taken as the field's capacity.
VdFileRecord DecodeVdFileRecord(host::ConstByteSpan bytes);

// The four keys. Names are cut to 12 characters and keywords to 10 before they are packed, so
// names differing only in case (or in characters that pack as blanks) share one name key.
isam::KeyString VdFileNameKey(std::string_view fileName);                       // 9 bytes
isam::KeyString VdFileAreaDateKey(std::uint16_t area, std::uint16_t fileDate);  // 4 bytes
isam::KeyString VdFileDateKey(std::uint16_t fileDate);                          // 2 bytes
isam::KeyString VdFileKeywordKey(std::string_view keyword);                     // 8 bytes

// One index entry of a record: the index, the key, and for the keyword index the slot (1..6)
// whose keyword it is (0 for the other indexes).
struct VdFileEntryKey {
  int index = 0;
  isam::KeyString key;
  std::size_t keywordSlot = 0;
};
// Every entry that a stored record has, in the order VDLOAD adds them: the name, area-date and
// date keys, then one keyword key for each slot that holds a keyword, in slot order.
std::vector<VdFileEntryKey> VdFileRecordKeys(const VdFileRecord& record);

}  // namespace common
