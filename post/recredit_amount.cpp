/*
 * Computes the credit for a file that did not arrive and applies it to a user record in memory.
 * The rule sits in ApplyRecredit alone, and IsRecreditOf replays it on a copy, so check and change
 * cannot drift apart.
 */
#include "post/recredit_amount.h"

#include <algorithm>

#include "common/real48.h"

namespace post {

namespace {
constexpr std::int32_t kBytesPerKilobyte = 1024;
}  // namespace

double RecreditAmount(std::int32_t fileSize, double costPerKilobyte) {
  const std::int32_t kilobytes = fileSize / kBytesPerKilobyte;
  // The round trip through the 6-byte real gives callers the amount as it can be stored. At 0.5
  // per kilobyte, 2560 bytes count as 2 kilobytes and give 1.0, while 1023 bytes give 0.
  return common::DecodeReal48(common::EncodeReal48(kilobytes * costPerKilobyte));
}

void ApplyRecredit(std::uint16_t fileCount, std::int32_t fileSize, double amount,
                   common::user::UserRecord* record) {
  const std::uint16_t files = record->FileCount();
  record->SetFileCount(files > fileCount ? static_cast<std::uint16_t>(files - fileCount) : 0);
  // Unsigned subtraction wraps where signed overflow would be undefined; 100 less 300 still comes
  // out as -200.
  record->SetByteCount(static_cast<std::int32_t>(static_cast<std::uint32_t>(record->ByteCount()) -
                                                 static_cast<std::uint32_t>(fileSize)));
  const double balance = common::DecodeReal48(record->Balance().data());
  const double charged = common::DecodeReal48(record->AmountCharged().data());
  common::EncodeReal48(balance + amount, record->Balance().data());
  common::EncodeReal48(charged - amount, record->AmountCharged().data());
}

bool FileCountStopsAtZero(std::uint16_t fileCount, const common::user::UserRecord& record) {
  // Equal counts answer false, since 1 less 1 reaches 0 by plain subtraction.
  return record.FileCount() < fileCount;
}

LineRecredit RecreditOfMissingFile(std::int32_t fileSize, double costPerKilobyte) {
  return {1, fileSize, RecreditAmount(fileSize, costPerKilobyte)};
}

bool IsRecreditOf(const common::user::UserRecord& before, const common::user::UserRecord& after,
                  const LineRecredit& recredit) {
  common::user::UserRecord expected = before;
  ApplyRecredit(recredit.fileCount, recredit.fileSize, recredit.amount, &expected);
  return std::ranges::equal(expected.bytes(), after.bytes());
}

}  // namespace post
