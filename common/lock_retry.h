// The door's rule for an engine call that another node's lock refused: wait 500 ms and call
// again, and end the run through FatalError ("Could Not Lock the Database after 50 Tries") at
// the 51st refusal in a row. VDLOAD keeps to it for its file database and VDPOST for its tables.
#pragma once

#include <cstdint>

#include "isam/status.h"

namespace common {

inline constexpr std::uint32_t kLockRetryWaitMilliseconds = 500;
inline constexpr std::uint8_t kMostLockRetries = 50;

class LockRetry {
 public:
  // After an engine call, with its outcome: true when it failed on a lock and is to be repeated
  // (after the wait, through the screen layer, which only counts the time in tests). Any other
  // outcome starts the count again.
  bool Retry(const isam::Status& outcome);
  std::uint8_t FailureCount() const { return failureCount_; }

 private:
  std::uint8_t failureCount_ = 0;
};

}  // namespace common
