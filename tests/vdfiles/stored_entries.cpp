/*
 * Sets a file's day and reads the two kinds of table back as plain values for the tests to
 * compare. Each reader goes through the table's live entries, decodes them by its own record
 * layout and puts them in the same Stored form, keyed by file name. A name found twice fails the
 * test, since the map can keep only one of the two.
 */
#include "tests/vdfiles/stored_entries.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <ctime>

#include "common/vd_file_record.h"
#include "common/wildcat_file_record.h"
#include "tests/vdfiles/board_fixture.h"

namespace vdfiles_testing {

void SetFileDay(const std::string& path, int year, int month, int day) {
  std::tm local{};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  // Noon stays clear of midnight, and -1 below lets mktime work out daylight saving for that day.
  local.tm_hour = 12;
  local.tm_isdst = -1;
  const std::time_t when = std::mktime(&local);
  const struct timespec times[2] = {{when, 0}, {when, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

std::map<std::string, Stored> BoardEntries(const std::string& table) {
  std::map<std::string, Stored> entries;
  for (const auto& [number, bytes] : LiveEntries(table)) {
    common::wildcat::FileRecord record;
    // Copies no more than the shorter side holds, so an entry of unexpected length cannot overrun
    // the record.
    std::copy_n(bytes.begin(), std::min(bytes.size(), record.bytes().size()),
                record.bytes().begin());
    Stored stored{record.FileSize(),    record.AreaNumber(), record.Date1(),
                  record.Description(), record.Uploader(),   {}};
    // Slots count from 1; empty ones are skipped, so only the order of the keywords is kept, not
    // their slots.
    for (int slot = 1; slot <= common::wildcat::kKeywordSlots; ++slot) {
      if (!record.Keyword(slot).empty()) stored.keywords.push_back(record.Keyword(slot));
    }
    EXPECT_FALSE(entries.contains(record.FileName())) << record.FileName();
    entries[record.FileName()] = stored;
  }
  return entries;
}

std::map<std::string, Stored> CatalogueEntries(const std::string& table) {
  std::map<std::string, Stored> entries;
  for (const auto& [number, bytes] : LiveEntries(table)) {
    const common::VdFileRecord record = common::DecodeVdFileRecord(
        host::ConstByteSpan(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    // The uploader is left empty here, as this record gives none to the comparison.
    Stored stored{record.fileSize, record.areaNumber, record.fileDate, record.description, "", {}};
    for (const std::string& keyword : record.keywords) {
      if (!keyword.empty()) stored.keywords.push_back(keyword);
    }
    EXPECT_FALSE(entries.contains(record.fileName)) << record.fileName;
    entries[record.fileName] = stored;
  }
  return entries;
}

}  // namespace vdfiles_testing
