#include "common/wildcat_keys.h"

#include <string>

#include "isam/keys.h"

namespace common::wildcat {

namespace {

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
      return Concatenate(isam::KeyString(&digit, 1), NameKey(record.FileName()));
    }
    case 5: {
      const std::string uploader = record.Uploader();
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

}  // namespace common::wildcat
