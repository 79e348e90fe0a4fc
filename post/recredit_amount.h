// What a user gets back for a requested file that did not arrive: the cost of its whole
// kilobytes, and the change that makes to the account's counts and money amounts.
#pragma once

#include <cstdint>

#include "common/vd_user_record.h"

namespace post {

// (size div 1024) x cost per kilobyte, with div truncating toward zero, rounded to the
// 6-byte real in which the amount is carried.
double RecreditAmount(std::int32_t fileSize, double costPerKilobyte);

// The file count goes down by the count given but never below 0 (an account charged for no files
// would wrap to 65535 in 16 bits); the byte count goes down in 32-bit arithmetic (so it wraps),
// the balance goes up by the amount and the amount charged goes down by it; the reals are
// computed in double precision and stored back as 6-byte reals.
void ApplyRecredit(std::uint16_t fileCount, std::int32_t fileSize, double amount,
                   common::user::UserRecord* record);
// Whether ApplyRecredit stops this account's file count at 0 instead of taking fileCount off.
bool FileCountStopsAtZero(std::uint16_t fileCount, const common::user::UserRecord& record);

// What one line of DOWNLOAD.DAT whose file did not arrive gives back: one file, its size and the
// cost of its whole kilobytes.
struct LineRecredit {
  std::uint16_t fileCount = 1;
  std::int32_t fileSize = 0;
  double amount = 0;
};
LineRecredit RecreditOfMissingFile(std::int32_t fileSize, double costPerKilobyte);

// Whether `after` is exactly `before` with the re-credit applied, byte for byte: how an account
// image kept from an earlier run is told from one that this rule could not have made. It is
// ApplyRecredit itself that decides, so a change to the rule changes the check with it.
bool IsRecreditOf(const common::user::UserRecord& before, const common::user::UserRecord& after,
                  const LineRecredit& recredit);

}  // namespace post
