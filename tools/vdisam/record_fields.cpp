/*
 * Turns the raw bytes of one record into the fields of a listing row. A caller picks the columns
 * with ColumnsOf, passes over records for which IsEntry is false, and gets each row from FieldsOf,
 * using the same table value for all three. Columns and rows are matched by position alone, so a
 * field added to a row needs its column at the same place. An unrecognised table falls back to its
 * record number and hex bytes.
 */
#include "tools/vdisam/record_fields.h"

#include <algorithm>
#include <cstdio>

#include "common/user_fields.h"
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

// The small helpers below each make one kind of field. Date and Time give an empty field, not an
// error, for a value that is no date or no time of day, so one odd record does not end a listing.
Field Number(long long value) { return Field::Of(std::to_string(value)); }
Field Text(std::string_view codePage) { return Field::Of(host::Cp437ToUtf8(codePage)); }
Field Date(std::uint16_t dayNumber) {
  std::optional<std::string> text = IsoDate(dayNumber);
  return text ? Field::Of(*text) : Field::None();
}
Field Time(std::int32_t seconds) {
  std::optional<std::string> text = TimeOfDay(seconds);
  return text ? Field::Of(*text) : Field::None();
}
// The keywords of the filled slots, in slot order.
template <typename Slots>
Field Keywords(const Slots& slots) {
  std::vector<std::string> items;
  for (const std::string& keyword : slots) {
    if (!keyword.empty()) items.push_back(host::Cp437ToUtf8(keyword));
  }
  return Field::List(std::move(items));
}

// The order here has to be that of BoardFileFields, and kDoorFileColumns has to follow
// DoorFileFields in the same way.
const std::vector<Column> kBoardFileColumns = {
    {"record", FieldKind::kNumber},
    {"fileName", FieldKind::kText},
    {"fileSize", FieldKind::kNumber},
    {"areaNumber", FieldKind::kNumber},
    {"date1", FieldKind::kText},
    {"time1", FieldKind::kText},
    {"date2", FieldKind::kText},
    {"time2", FieldKind::kText},
    {"uploader", FieldKind::kText},
    {"flags", FieldKind::kNumber},
    {"extendedLength", FieldKind::kNumber},
    {"description", FieldKind::kText},
    {"keywords", FieldKind::kList},
};
const std::vector<Column> kDoorFileColumns = {
    {"record", FieldKind::kNumber},    {"fileName", FieldKind::kText},
    {"fileSize", FieldKind::kNumber},  {"areaNumber", FieldKind::kNumber},
    {"fileDate", FieldKind::kText},    {"secondDate", FieldKind::kText},
    {"description", FieldKind::kText}, {"keywords", FieldKind::kList},
};
const std::vector<Column> kOtherColumns = {
    {"record", FieldKind::kNumber},
    {"data", FieldKind::kText},
};

Row BoardFileFields(std::int32_t recordNumber, RecordBytes bytes) {
  common::wildcat::FileRecord record;
  // The copy is bounded on both sides: a shorter record does not read past its bytes, and a longer
  // one does not write past the decoded structure.
  std::copy_n(bytes.begin(), std::min(bytes.size(), common::wildcat::kLogicalRecordLength),
              record.bytes().begin());
  std::vector<std::string> keywords;
  // Slots are numbered from 1, so the loop includes kKeywordSlots itself.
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

Row DoorFileFields(std::int32_t recordNumber, RecordBytes bytes) {
  // Starts as zeros, so a record shorter than the layout is decoded as if zeros followed it.
  common::VdFileRecordBytes stored{};
  std::copy_n(bytes.begin(), std::min(bytes.size(), stored.size()), stored.begin());
  const common::VdFileRecord record = common::DecodeVdFileRecord(stored);
  return {Number(recordNumber),      Text(record.fileName),    Number(record.fileSize),
          Number(record.areaNumber), Date(record.fileDate),    Date(record.secondDate),
          Text(record.description),  Keywords(record.keywords)};
}

// Puts the record number in front of the account fields that common/ supplies. DoorUserColumns
// does the same with the column names, so a change in what stands in front has to be made in both.
Row DoorUserFields(std::int32_t recordNumber, RecordBytes bytes) {
  common::user::UserRecord record;
  std::copy_n(bytes.begin(), std::min(bytes.size(), common::user::kRecordLength),
              record.bytes().begin());
  Row row = {Number(recordNumber)};
  // The fields are moved out of the temporary row, which lives until the loop ends.
  for (Field& field : common::user::AccountFields(record)) row.push_back(std::move(field));
  return row;
}

std::vector<Column> DoorUserColumns() {
  std::vector<Column> columns = {{"record", FieldKind::kNumber}};
  for (const Column& column : common::user::AccountColumns()) columns.push_back(column);
  return columns;
}

}  // namespace

std::optional<std::string> IsoDate(std::uint16_t dayNumber) {
  // 65535 is the one value turned away; every other day number, 0 included, is converted to a
  // date.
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
  // The range check comes first because the arithmetic below would make a plausible but false time
  // of a larger value: 90000 would print as 25:00:00.
  if (seconds < 0 || seconds >= kSecondsPerDay) return std::nullopt;
  char text[16];
  // For 3661 seconds: 3661 / 3600 is 1 hour, 3661 / 60 is 61 and 61 % 60 leaves 1 minute, 3661 %
  // 60 leaves 1 second, so the text is 01:01:01.
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", seconds / 3600, seconds / 60 % 60,
                seconds % 60);
  return text;
}

// Returned by value because the door's user columns are put together on each call, unlike the two
// fixed lists.
std::vector<Column> ColumnsOf(std::optional<KnownTable> table) {
  if (!table) return kOtherColumns;
  switch (*table) {
    case KnownTable::kBoardFiles:
      return kBoardFileColumns;
    case KnownTable::kDoorFiles:
      return kDoorFileColumns;
    case KnownTable::kDoorUsers:
      return DoorUserColumns();
  }
  return kOtherColumns;
}

bool IsEntry(std::optional<KnownTable> table, RecordBytes bytes) {
  // An empty optional is unequal to any table too, so each record of an unrecognised table counts
  // as an entry.
  if (table != KnownTable::kBoardFiles) return true;
  common::wildcat::FileRecord head;
  // The four bytes at the front are enough for the record link, so a continuation record is told
  // apart without decoding the rest, which for such a record holds no fields.
  std::copy_n(bytes.begin(), std::min<std::size_t>(bytes.size(), 4), head.bytes().begin());
  return head.RecordLink() == 0;
}

Row FieldsOf(std::optional<KnownTable> table, std::int32_t recordNumber, RecordBytes bytes) {
  if (!table) {
    // Only a view of the same bytes as characters, for ToHex; nothing is copied or converted from
    // the code page.
    const std::string_view raw(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return {Number(recordNumber), Field::Of(ToHex(raw))};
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
