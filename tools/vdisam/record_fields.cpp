#include "tools/vdisam/record_fields.h"

#include <algorithm>
#include <cstdio>

#include "common/real48.h"
#include "common/vd_file_record.h"
#include "common/vd_user_record.h"
#include "common/wildcat_file_record.h"
#include "host/clock.h"
#include "host/code_page.h"
#include "tools/vdisam/hex.h"

namespace vdisam {
namespace {

using common::KnownTable;

constexpr std::uint16_t kNoValidDate = 65535;
constexpr std::int32_t kSecondsPerDay = 86400;

common::Field Number(long long value) { return common::Field::Of(std::to_string(value)); }
common::Field Text(std::string_view codePage) {
  return common::Field::Of(host::Cp437ToUtf8(codePage));
}
common::Field Date(std::uint16_t dayNumber) {
  std::optional<std::string> text = IsoDate(dayNumber);
  return text ? common::Field::Of(*text) : common::Field::None();
}
common::Field Time(std::int32_t seconds) {
  std::optional<std::string> text = TimeOfDay(seconds);
  return text ? common::Field::Of(*text) : common::Field::None();
}
// The keywords of the filled slots, in slot order.
template <typename Slots>
common::Field Keywords(const Slots& slots) {
  std::vector<std::string> items;
  for (const std::string& keyword : slots) {
    if (!keyword.empty()) items.push_back(host::Cp437ToUtf8(keyword));
  }
  return common::Field::List(std::move(items));
}

const std::vector<common::Column> kBoardFileColumns = {
    {"record", common::FieldKind::kNumber},
    {"fileName", common::FieldKind::kText},
    {"fileSize", common::FieldKind::kNumber},
    {"areaNumber", common::FieldKind::kNumber},
    {"date1", common::FieldKind::kText},
    {"time1", common::FieldKind::kText},
    {"date2", common::FieldKind::kText},
    {"time2", common::FieldKind::kText},
    {"uploader", common::FieldKind::kText},
    {"flags", common::FieldKind::kNumber},
    {"extendedLength", common::FieldKind::kNumber},
    {"description", common::FieldKind::kText},
    {"keywords", common::FieldKind::kList},
};
const std::vector<common::Column> kDoorFileColumns = {
    {"record", common::FieldKind::kNumber},    {"fileName", common::FieldKind::kText},
    {"fileSize", common::FieldKind::kNumber},  {"areaNumber", common::FieldKind::kNumber},
    {"fileDate", common::FieldKind::kText},    {"secondDate", common::FieldKind::kText},
    {"description", common::FieldKind::kText}, {"keywords", common::FieldKind::kList},
};
const std::vector<common::Column> kDoorUserColumns = {
    {"record", common::FieldKind::kNumber},    {"userName", common::FieldKind::kText},
    {"fileCount", common::FieldKind::kNumber}, {"byteCount", common::FieldKind::kNumber},
    {"balance", common::FieldKind::kNumber},   {"amountCharged", common::FieldKind::kNumber},
};
const std::vector<common::Column> kOtherColumns = {
    {"record", common::FieldKind::kNumber},
    {"data", common::FieldKind::kText},
};

common::Row BoardFileFields(std::int32_t recordNumber, RecordBytes bytes) {
  common::wildcat::FileRecord record;
  std::copy_n(bytes.begin(), std::min(bytes.size(), common::wildcat::kLogicalRecordLength),
              record.bytes().begin());
  std::vector<std::string> keywords;
  for (int slot = 1; slot <= common::wildcat::kKeywordSlots; ++slot) {
    keywords.push_back(record.Keyword(slot));
  }
  // The password itself is a secret of the file's owner and is not listed; flag bit 3 tells
  // that there is one.
  return {Number(recordNumber),
          Text(record.FileName()),
          Number(record.FileSize()),
          Number(record.AreaNumber()),
          Date(record.Date1()),
          Time(record.Time1()),
          Date(record.Date2()),
          Time(record.Time2()),
          Text(record.Uploader()),
          Number(record.Flags()),
          Number(record.ExtendedLength()),
          Text(record.Description()),
          Keywords(keywords)};
}

common::Row DoorFileFields(std::int32_t recordNumber, RecordBytes bytes) {
  common::VdFileRecordBytes stored{};
  std::copy_n(bytes.begin(), std::min(bytes.size(), stored.size()), stored.begin());
  const common::VdFileRecord record = common::DecodeVdFileRecord(stored);
  return {Number(recordNumber),      Text(record.fileName),    Number(record.fileSize),
          Number(record.areaNumber), Date(record.fileDate),    Date(record.secondDate),
          Text(record.description),  Keywords(record.keywords)};
}

common::Row DoorUserFields(std::int32_t recordNumber, RecordBytes bytes) {
  common::user::UserRecord record;
  std::copy_n(bytes.begin(), std::min(bytes.size(), common::user::kRecordLength),
              record.bytes().begin());
  return {Number(recordNumber),
          Text(record.UserName()),
          Number(record.FileCount()),
          Number(record.ByteCount()),
          common::Field::Of(common::Real48ToDecimal(record.Balance().data())),
          common::Field::Of(common::Real48ToDecimal(record.AmountCharged().data()))};
}

}  // namespace

std::optional<std::string> IsoDate(std::uint16_t dayNumber) {
  if (dayNumber == kNoValidDate) return std::nullopt;
  int year = 0;
  int month = 0;
  int day = 0;
  host::DateFromDayNumber(dayNumber, &year, &month, &day);
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, day);
  return text;
}

std::optional<std::string> TimeOfDay(std::int32_t seconds) {
  if (seconds < 0 || seconds >= kSecondsPerDay) return std::nullopt;
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", seconds / 3600, seconds / 60 % 60,
                seconds % 60);
  return text;
}

std::vector<common::Column> ColumnsOf(std::optional<KnownTable> table) {
  if (!table) return kOtherColumns;
  switch (*table) {
    case KnownTable::kBoardFiles:
      return kBoardFileColumns;
    case KnownTable::kDoorFiles:
      return kDoorFileColumns;
    case KnownTable::kDoorUsers:
      return kDoorUserColumns;
  }
  return kOtherColumns;
}

bool IsEntry(std::optional<KnownTable> table, RecordBytes bytes) {
  if (table != KnownTable::kBoardFiles) return true;
  common::wildcat::FileRecord head;
  std::copy_n(bytes.begin(), std::min<std::size_t>(bytes.size(), 4), head.bytes().begin());
  return head.RecordLink() == 0;
}

common::Row FieldsOf(std::optional<KnownTable> table, std::int32_t recordNumber,
                     RecordBytes bytes) {
  if (!table) {
    const std::string_view raw(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return {Number(recordNumber), common::Field::Of(ToHex(raw))};
  }
  switch (*table) {
    case KnownTable::kBoardFiles:
      return BoardFileFields(recordNumber, bytes);
    case KnownTable::kDoorFiles:
      return DoorFileFields(recordNumber, bytes);
    case KnownTable::kDoorUsers:
      return DoorUserFields(recordNumber, bytes);
  }
  return {};
}

}  // namespace vdisam
