/*
 * Derives the index entries of a file record from its fields. FileKey builds keys 1 to 5 and
 * KeywordKey the entries of index 6; both return an empty key for "no entry", and RecordKeys
 * gathers the rest into one list.
 */
#include "common/wildcat_keys.h"

#include <string>

#include "isam/keys.h"

namespace common::wildcat {

namespace {

// Joins the raw bytes without a separator, so the parts must have fixed lengths for the key to
// match its definition.
isam::KeyString Concatenate(const isam::KeyString& first, const isam::KeyString& second) {
  std::string bytes = first.str();
  bytes += second.view();
  return isam::KeyString(bytes);
}

}  // namespace

isam::KeyString NameKey(std::string_view fileName) {
  return isam::PackKey(fileName.substr(0, common::wildcat::kFileNameCapacity),
                       common::wildcat::kKeys[0].length);
}

isam::KeyString FileKey(const common::wildcat::FileRecord& record, int keyNumber) {
  switch (keyNumber) {
    case 1:
      return NameKey(record.FileName());
    case 2:
      return Concatenate(isam::IntKey(record.AreaNumber()), NameKey(record.FileName()));
    case 3: {
      const isam::KeyString areaAndDate =
          Concatenate(isam::IntKey(record.AreaNumber()), isam::IntKey(record.Date1()));
      return Concatenate(areaAndDate, isam::LongKey(record.Time1()));
    }
    case 4: {
      const char digit = (record.Flags() & common::wildcat::kPasswordFlag) != 0 ? '1' : '0';
      // The length is passed because a single char has no terminating zero.
      return Concatenate(isam::KeyString(&digit, 1), NameKey(record.FileName()));
    }
    case 5: {
      const std::string uploader = record.Uploader();
      // Without this test, files with no uploader would get an entry in index 5.
      if (uploader.empty()) return {};
      return isam::PackKey(uploader, common::wildcat::kKeys[4].length);
    }
    default:
      return {};
  }
}

isam::KeyString KeywordKey(std::string_view keyword) {
  if (keyword.empty()) return {};
  return isam::PackKey(keyword.substr(0, common::wildcat::kKeywordCapacity),
                       common::wildcat::kKeys[5].length);
}

std::vector<EntryKey> RecordKeys(const FileRecord& record) {
  std::vector<EntryKey> keys;
  for (int keyNumber = 1; keyNumber < kKeywordIndex; ++keyNumber) {
    isam::KeyString key = FileKey(record, keyNumber);
    // A record without an uploader but with keywords in slots 1 and 3 yields indexes 1, 2, 3, 4,
    // 6, 6.
    if (!key.empty()) keys.push_back({keyNumber, key});
  }
  for (int slot = 1; slot <= kKeywordSlots; ++slot) {
    const std::string keyword = record.Keyword(slot);
    if (!keyword.empty()) keys.push_back({kKeywordIndex, KeywordKey(keyword)});
  }
  return keys;
}

}  // namespace common::wildcat
