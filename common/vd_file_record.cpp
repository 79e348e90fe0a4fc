#include "common/vd_file_record.h"

#include <algorithm>

#include "isam/keys.h"

namespace common {
namespace {

void PutWord(VdFileRecordBytes& bytes, std::size_t offset, std::uint16_t value) {
  bytes[offset] = static_cast<std::uint8_t>(value & 0xFF);
  bytes[offset + 1] = static_cast<std::uint8_t>(value >> 8);
}

void PutLong(VdFileRecordBytes& bytes, std::size_t offset, std::int32_t value) {
  auto bits = static_cast<std::uint32_t>(value);
  for (std::size_t i = 0; i < 4; ++i) bytes[offset + i] = static_cast<std::uint8_t>(bits >> (8 * i));
}

void PutString(VdFileRecordBytes& bytes, std::size_t offset, std::size_t capacity,
               std::string_view text) {
  std::size_t length = std::min(text.size(), capacity);
  bytes[offset] = static_cast<std::uint8_t>(length);
  std::copy_n(text.begin(), length, bytes.begin() + static_cast<std::ptrdiff_t>(offset + 1));
}

std::uint16_t GetWord(const std::uint8_t* bytes, std::size_t offset) {
  return static_cast<std::uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}

std::int32_t GetLong(const std::uint8_t* bytes, std::size_t offset) {
  std::uint32_t bits = 0;
  for (std::size_t i = 0; i < 4; ++i) bits |= static_cast<std::uint32_t>(bytes[offset + i]) << (8 * i);
  return static_cast<std::int32_t>(bits);
}

std::string GetString(const std::uint8_t* bytes, std::size_t offset, std::size_t capacity) {
  std::size_t length = std::min<std::size_t>(bytes[offset], capacity);
  return std::string(reinterpret_cast<const char*>(bytes + offset + 1), length);
}

}  // namespace

TableDefinition VdFileTableDefinition() {
  TableDefinition definition;
  definition.recordLength = static_cast<std::int32_t>(kVdFileRecordSize);
  definition.keyCount = kVdFileKeyCount;
  for (int k = 0; k < kVdFileKeyCount; ++k) {
    definition.keys[k].keyLength = static_cast<std::uint8_t>(kVdFileKeyLengths[k]);
    definition.keys[k].allowDuplicates = kVdFileKeyAllowsDuplicates[k] ? 1 : 0;
  }
  return definition;
}

VdFileRecordBytes EncodeVdFileRecord(const VdFileRecord& record) {
  namespace at = vd_file_offset;
  VdFileRecordBytes bytes{};
  PutLong(bytes, at::kRecordLink, record.recordLink);
  PutLong(bytes, at::kFileSize, record.fileSize);
  PutString(bytes, at::kFileName, kVdFileNameCapacity, record.fileName);
  PutWord(bytes, at::kFileDate, record.fileDate);
  PutWord(bytes, at::kSecondDate, record.secondDate);
  PutString(bytes, at::kDescription, kVdFileDescriptionCapacity, record.description);
  PutWord(bytes, at::kAreaNumber, record.areaNumber);
  for (std::size_t slot = 0; slot < kVdFileKeywordSlots; ++slot) {
    PutString(bytes, at::kKeywords + slot * at::kKeywordStride, kVdFileKeywordCapacity,
              record.keywords[slot]);
  }
  return bytes;
}

VdFileRecord DecodeVdFileRecord(const std::uint8_t* bytes) {
  namespace at = vd_file_offset;
  VdFileRecord record;
  record.recordLink = GetLong(bytes, at::kRecordLink);
  record.fileSize = GetLong(bytes, at::kFileSize);
  record.fileName = GetString(bytes, at::kFileName, kVdFileNameCapacity);
  record.fileDate = GetWord(bytes, at::kFileDate);
  record.secondDate = GetWord(bytes, at::kSecondDate);
  record.description = GetString(bytes, at::kDescription, kVdFileDescriptionCapacity);
  record.areaNumber = GetWord(bytes, at::kAreaNumber);
  for (std::size_t slot = 0; slot < kVdFileKeywordSlots; ++slot) {
    record.keywords[slot] =
        GetString(bytes, at::kKeywords + slot * at::kKeywordStride, kVdFileKeywordCapacity);
  }
  return record;
}

isam::KeyString VdFileNameKey(std::string_view fileName) {
  return isam::PackKey(fileName.substr(0, kVdFileNameCapacity),
                       static_cast<std::uint8_t>(kVdFileKeyLengths[kVdFileNameKey - 1]));
}

isam::KeyString VdFileAreaDateKey(std::uint16_t area, std::uint16_t fileDate) {
  isam::KeyString areaKey = isam::IntKey(area);
  isam::KeyString dateKey = isam::IntKey(fileDate);
  return isam::KeyString(areaKey.str() + dateKey.str());
}

isam::KeyString VdFileDateKey(std::uint16_t fileDate) { return isam::IntKey(fileDate); }

isam::KeyString VdFileKeywordKey(std::string_view keyword) {
  return isam::PackKey(keyword.substr(0, kVdFileKeywordCapacity),
                       static_cast<std::uint8_t>(kVdFileKeyLengths[kVdFileKeywordKey - 1]));
}

}  // namespace common
