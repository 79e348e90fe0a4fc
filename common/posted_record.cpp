/*
 * Fills a record of the board's file database from a catalogue entry, the poster's choices and a
 * clock. Fields without a source are set to zero or empty, so a reused record keeps nothing old
 * there; the area number alone may stay as it was.
 */
#include "common/posted_record.h"

#include "common/text_trim.h"
#include "host/clock.h"

namespace common {

namespace {
constexpr std::size_t kPasswordSourceLength = 14;
constexpr std::size_t kShortestKeyword = 2;
}  // namespace

ClockReading ReadLocalClock() {
  // One reading serves both values, so the day and the seconds belong to the same moment.
  const host::LocalTime now = host::Now();
  return {host::DayNumber(now.year, now.month, now.day), host::SecondsSinceMidnight(now)};
}

std::string PasswordFromUserName(std::string_view userName) {
  // The cut comes before the trim, so characters past the 14th never move up into the password.
  return TrimControls(userName.substr(0, kPasswordSourceLength));
}

void FillPostedRecord(const std::string& fileName, const std::string& userName,
                      std::int32_t fileSize, const CatalogueEntry& catalogue,
                      const PostingChoices& choices, const ClockSource& clock,
                      common::wildcat::FileRecord* record) {
  record->SetRecordLink(0);
  record->SetFileName(fileName);
  // The clock is asked anew for each of the four fields, in this order.
  record->SetDate1(clock().dayNumber);
  record->SetTime1(clock().secondsSinceMidnight);
  record->SetDate2(clock().dayNumber);
  record->SetTime2(clock().secondsSinceMidnight);
  record->SetFileSize(fileSize);
  record->SetUploader(choices.uploader);
  record->SetPassword(choices.passwordsWanted ? PasswordFromUserName(userName) : std::string());
  for (int slot = 1; slot <= common::wildcat::kKeywordSlots; ++slot) {
    // Record slots count from 1, the catalogue's keywords from 0.
    const std::string& keyword = catalogue.keywords[static_cast<std::size_t>(slot - 1)];
    // One-character keywords are not carried over to the board's database.
    record->SetKeyword(slot, keyword.size() >= kShortestKeyword ? keyword : std::string());
  }
  // Without a chosen area the record keeps the number it came with.
  if (choices.areaNumber) record->SetAreaNumber(*choices.areaNumber);
  record->SetDescription(catalogue.description);
  record->SetReserved(0, 0);
  // The flag follows the same choice as the password above; the two must change together.
  record->SetFlags(choices.passwordsWanted ? common::wildcat::kPasswordFlag : 0);
  record->SetExtendedLength(0);
  record->SetRemainderFirstByte(0);
}

}  // namespace common
