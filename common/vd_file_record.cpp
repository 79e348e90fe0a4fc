/*
 * Converts a file record between its struct and its fixed byte layout, and builds the index keys
 * that go with it. EncodeVdFileRecord and DecodeVdFileRecord use the same offsets and capacities,
 * so a change to one must be matched in the other. VdFileTableDefinition takes its key lengths
 * from the same table as the packed name and keyword keys. VdFileRecordKeys gathers the single key
 * builders into the full set for one record.
 */
#include "common/vd_file_record.h"

#include "host/byte_fields.h"
#include "isam/keys.h"

namespace common {
TableDefinition VdFileTableDefinition() {
  TableDefinition definition;
  definition.recordLength = static_cast<std::int32_t>(kVdFileRecordSize);
  definition.keyCount = kVdFileKeyCount;
  // Key numbers count from 1 but these arrays from 0, so index k describes key k + 1.
  for (int k = 0; k < kVdFileKeyCount; ++k) {
    definition.keys[k].keyLength = static_cast<std::uint8_t>(kVdFileKeyLengths[k]);
    definition.keys[k].allowDuplicates = kVdFileKeyAllowsDuplicates[k] ? 1 : 0;
  }
  return definition;
}

VdFileRecordBytes EncodeVdFileRecord(const VdFileRecord& record) {
  // Starts zeroed, so a byte that none of the calls below writes is stored as 0.
  VdFileRecordBytes bytes{};
  host::PutLong(bytes, vd_file_offset::kRecordLink, record.recordLink);
  host::PutLong(bytes, vd_file_offset::kFileSize, record.fileSize);
  host::PutString(bytes, vd_file_offset::kFileName, kVdFileNameCapacity, record.fileName);
  host::PutWord(bytes, vd_file_offset::kFileDate, record.fileDate);
  host::PutWord(bytes, vd_file_offset::kSecondDate, record.secondDate);
  host::PutString(bytes, vd_file_offset::kDescription, kVdFileDescriptionCapacity,
                  record.description);
  host::PutWord(bytes, vd_file_offset::kAreaNumber, record.areaNumber);
  for (std::size_t slot = 0; slot < kVdFileKeywordSlots; ++slot) {
    // Keyword slots lie one stride apart: slot 0 at kKeywords itself, slot 2 at two strides past
    // it.
    host::PutString(bytes, vd_file_offset::kKeywords + slot * vd_file_offset::kKeywordStride,
                    kVdFileKeywordCapacity, record.keywords[slot]);
  }
  return bytes;
}

VdFileRecord DecodeVdFileRecord(host::ConstByteSpan bytes) {
  VdFileRecord record;
  record.recordLink = host::GetLong(bytes, vd_file_offset::kRecordLink);
  record.fileSize = host::GetLong(bytes, vd_file_offset::kFileSize);
  record.fileName = host::GetString(bytes, vd_file_offset::kFileName, kVdFileNameCapacity);
  record.fileDate = host::GetWord(bytes, vd_file_offset::kFileDate);
  record.secondDate = host::GetWord(bytes, vd_file_offset::kSecondDate);
  record.description =
      host::GetString(bytes, vd_file_offset::kDescription, kVdFileDescriptionCapacity);
  record.areaNumber = host::GetWord(bytes, vd_file_offset::kAreaNumber);
  for (std::size_t slot = 0; slot < kVdFileKeywordSlots; ++slot) {
    record.keywords[slot] =
        host::GetString(bytes, vd_file_offset::kKeywords + slot * vd_file_offset::kKeywordStride,
                        kVdFileKeywordCapacity);
  }
  return record;
}

// The name is cut to the capacity of the record's field before packing, so a longer search name
// gives the same key as its cut form.
isam::KeyString VdFileNameKey(std::string_view fileName) {
  return isam::PackKey(fileName.substr(0, kVdFileNameCapacity),
                       static_cast<std::uint8_t>(kVdFileKeyLengths[kVdFileNameKey - 1]));
}

// The area part comes first, so the keys of one area begin alike and differ only in the date part
// after it.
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

// Gives the name, area-date and date keys for every record, then one keyword key for each filled
// slot. Empty slots are skipped, but the number stored with a key is still the slot's own, counted
// from 1: a record whose only keyword is in keywords[2] gets four entries, the last with number 3.
// The same keyword in two slots gives two entries that differ only in that number.
std::vector<VdFileEntryKey> VdFileRecordKeys(const VdFileRecord& record) {
  std::vector<VdFileEntryKey> keys = {
      {kVdFileNameKey, VdFileNameKey(record.fileName)},
      {kVdFileAreaDateKey, VdFileAreaDateKey(record.areaNumber, record.fileDate)},
      {kVdFileDateKey, VdFileDateKey(record.fileDate)},
  };
  for (std::size_t slot = 0; slot < kVdFileKeywordSlots; ++slot) {
    const std::string& keyword = record.keywords[slot];
    if (!keyword.empty()) keys.push_back({kVdFileKeywordKey, VdFileKeywordKey(keyword), slot + 1});
  }
  return keys;
}

}  // namespace common
