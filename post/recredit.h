// Giving a user back the cost of a requested file that did not arrive: the account in the door's
// user database is found by the reversed name and changed under the table's write lock, so that
// a change made by another node at the same time is never overwritten.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/lock_retry.h"
#include "isam/engine.h"

namespace post {

// Every failure ends the run through FatalError.
void Recredit(isam::Engine& engine, isam::TableHandle users, common::LockRetry& retry,
              std::string_view userName, std::uint16_t fileCount, std::int32_t fileSize,
              double amount);

}  // namespace post
