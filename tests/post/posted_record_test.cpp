// Filling the board's file record for a posted file, bulletin lines and re-credit arithmetic.
#include <gtest/gtest.h>

#include <vector>

#include "common/real48.h"
#include "post/bulletin_lines.h"
#include "post/posted_record.h"
#include "post/recredit_amount.h"

namespace post {
namespace {

// Calls the posting functions directly on records in memory, without running vdpost. Time comes
// from the clock made here: its n-th reading gives 100 * n as the date and 1000 * n as the time,
// so a stored value tells which reading it came from; Date2 of 300 is the third. The clock keeps
// only a pointer to the caller's vector, which must outlive it and whose size counts the readings.
// Records are often given old or extreme values first, to show what a call clears, keeps, clamps
// or wraps.
ClockSource CountingClock(std::vector<int>* calls) {
  return [calls] {
    calls->push_back(static_cast<int>(calls->size()));
    const auto n = static_cast<std::uint16_t>(calls->size());
    return ClockReading{static_cast<std::uint16_t>(100 * n), 1000 * n};
  };
}

TEST(PostedRecord, EveryFieldIsSet) {
  common::wildcat::FileRecord record;
  record.bytes()[common::wildcat::kReserved1Offset] = 9;  // stale bytes of an earlier posting
  // All bits start set, so the later comparison with the password flag alone proves that the flags
  // are assigned and not merely added to.
  record.SetFlags(0xFFFF);
  CatalogueEntry catalogue;
  catalogue.description = "The best utility";
  // Keywords of one letter become empty while DO, with two, stays. Each keeps its slot, so UTILITY
  // is still third after X is dropped.
  catalogue.keywords = {"BEST", "X", "UTILITY", "", "DO", "Z"};
  std::vector<int> calls;
  FillPostedRecord("readme.txt", "JOHN SMITH", 4096, catalogue, {std::uint16_t{5}, true},
                   CountingClock(&calls), &record);
  EXPECT_EQ(calls.size(), 4u);  // four separate clock readings
  EXPECT_EQ(record.RecordLink(), 0);
  EXPECT_EQ(record.FileName(), "readme.txt");
  EXPECT_EQ(record.Date1(), 100);
  EXPECT_EQ(record.Time1(), 2000);
  EXPECT_EQ(record.Date2(), 300);
  EXPECT_EQ(record.Time2(), 4000);
  EXPECT_EQ(record.FileSize(), 4096);
  EXPECT_EQ(record.Uploader(), "VANDREL");
  EXPECT_EQ(record.Password(), "JOHN SMITH");
  EXPECT_EQ(record.Description(), "The best utility");
  const char* keywords[] = {"BEST", "", "UTILITY", "", "DO", ""};
  for (int slot = 1; slot <= 6; ++slot) EXPECT_EQ(record.Keyword(slot), keywords[slot - 1]);
  EXPECT_EQ(record.AreaNumber(), 5);
  EXPECT_EQ(record.Flags(), common::wildcat::kPasswordFlag);
  EXPECT_EQ(record.bytes()[common::wildcat::kReserved1Offset], 0);
  EXPECT_EQ(record.ExtendedLength(), 0);
}

TEST(PostedRecord, WithoutPasswordsAndWithoutAnAreaNumber) {
  common::wildcat::FileRecord record;
  // With passwords off the old password must be cleared, or the file would stay locked under an
  // earlier user's name.
  record.SetPassword("OLD");
  record.SetAreaNumber(3);
  std::vector<int> calls;
  FillPostedRecord("A.ZIP", "JOHN", 10, {}, {std::nullopt, false}, CountingClock(&calls), &record);
  EXPECT_EQ(record.Password(), "");
  EXPECT_EQ(record.Flags(), 0);
  EXPECT_EQ(record.AreaNumber(), 3);  // kept: the argument was not a number
}

TEST(PostedRecord, PasswordIsTheTrimmedFirstFourteenCharacters) {
  EXPECT_EQ(PasswordFromUserName("ABCDEFGHIJKLMNOPQRST"), "ABCDEFGHIJKLMN");
  // The 14th character is the blank, so trimming has to follow the cut: 13 letters remain and no
  // trailing blank.
  EXPECT_EQ(PasswordFromUserName("ABCDEFGHIJKLM NOPQRS"), "ABCDEFGHIJKLM");
  EXPECT_EQ(PasswordFromUserName(" JOHN SMITH"), "JOHN SMITH");
  EXPECT_EQ(PasswordFromUserName(""), "");
}

TEST(BulletinLines, PlainAndAnsiAnnouncements) {
  const auto plain = PlainBulletinLines("readme.txt");
  EXPECT_EQ(plain[0], "readme.txt Is Now Available For Download *");
  EXPECT_EQ(plain[1], " ");
  const auto ansi = AnsiBulletinLines("readme.txt");
  EXPECT_EQ(ansi[0], "\x1B[1;34;40mreadme.txt Is Now Available For Download *");
  EXPECT_EQ(ansi[1], "\x1B[1;37;40m ");
}

TEST(Recredit, AmountCountsWholeKilobytes) {
  const double cost =
      common::DecodeReal48(common::Real48Bytes{0x79, 0x71, 0x3D, 0x0A, 0xD7, 0x23});  // 0.005
  EXPECT_EQ(RecreditAmount(1023, cost), 0.0);
  EXPECT_EQ(RecreditAmount(0, cost), 0.0);
  // 0.005 has no exact binary form, so literals are compared with a tolerance. Exact comparison is
  // kept for results computed the same way.
  EXPECT_NEAR(RecreditAmount(2048, cost), 0.01, 1e-12);
  EXPECT_EQ(RecreditAmount(2047, cost), RecreditAmount(1024, cost));
  EXPECT_NEAR(RecreditAmount(2047, cost), 0.005, 1e-12);
  EXPECT_EQ(RecreditAmount(3071, cost), RecreditAmount(2048, cost));  // two whole kilobytes
  // -2047 / 1024 truncates to -1; rounding down would give -2 and double the amount.
  EXPECT_EQ(RecreditAmount(-2047, cost), -cost);                      // div truncates toward zero
  EXPECT_EQ(RecreditAmount(2048, 0.0), 0.0);
}

TEST(Recredit, FileCountStopsAtZeroByteCountWrapsRealsAreSixByte) {
  common::user::UserRecord record;
  record.SetUserName("JOHN SMITH");
  record.SetFileCount(0);
  record.SetByteCount(INT32_MIN);
  common::EncodeReal48(1.25, record.Balance().data());
  common::EncodeReal48(0.5, record.AmountCharged().data());
  // Asked before the deduction, since it looks at the count still stored: 0 - 1 would fall below
  // zero.
  EXPECT_TRUE(FileCountStopsAtZero(1, record));
  // The count stays at 0 instead of wrapping to 65535, while the byte count wraps from the lowest
  // to the highest value. The amount moves from charged to balance: 1.25 + 0.25 = 1.5 and 0.5 -
  // 0.25 = 0.25, all exact in binary.
  ApplyRecredit(1, 1, 0.25, &record);
  EXPECT_EQ(record.FileCount(), 0);
  EXPECT_EQ(record.ByteCount(), INT32_MAX);
  EXPECT_EQ(common::DecodeReal48(record.Balance().data()), 1.5);
  EXPECT_EQ(common::DecodeReal48(record.AmountCharged().data()), 0.25);
  EXPECT_EQ(record.UserName(), "JOHN SMITH");
}

TEST(Recredit, ZeroAmountLeavesTheRealsUnchangedInValue) {
  common::user::UserRecord record;
  const common::Real48Bytes cost{0x79, 0x71, 0x3D, 0x0A, 0xD7, 0x23};
  std::copy(cost.begin(), cost.end(), record.Balance().begin());
  ApplyRecredit(1, 500, 0.0, &record);
  EXPECT_EQ(common::DecodeReal48(record.Balance().data()), common::DecodeReal48(cost));
  EXPECT_EQ(common::DecodeReal48(record.AmountCharged().data()), 0.0);
  // Unlike the file count, the byte count is signed and may go below zero: 0 - 500 = -500.
  EXPECT_EQ(record.ByteCount(), -500);
  EXPECT_EQ(record.FileCount(), 0);
  record.SetFileCount(3);
  EXPECT_FALSE(FileCountStopsAtZero(1, record));
  ApplyRecredit(2, 0, 0.0, &record);
  EXPECT_EQ(record.FileCount(), 1);
}

}  // namespace
}  // namespace post
