// What a user gets back for a requested file that did not arrive: the cost of its whole
// kilobytes, and the change that makes to the account's counts and money amounts.
#pragma once

#include <cstdint>

#include "common/vd_user_record.h"

namespace post {

// (size div 1024) x cost per kilobyte, with div truncating toward zero, rounded to the
// 6-byte real in which the amount is carried.
double RecreditAmount(std::int32_t fileSize, double costPerKilobyte);

// File count and byte count go down in 16-bit and 32-bit arithmetic (so they wrap), the balance
// goes up by the amount and the amount charged goes down by it; the reals are computed in double
// precision and stored back as 6-byte reals.
void ApplyRecredit(std::uint16_t fileCount, std::int32_t fileSize, double amount,
                   common::user::UserRecord* record);

}  // namespace post
