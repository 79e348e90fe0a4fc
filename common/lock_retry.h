// The door's rule for an engine call that another node's lock refused: wait 500 ms and call
// again, and end the run through FatalError ("Could Not Lock the Database after 50 Tries") at
// the 51st refusal in a row. VDLOAD keeps to it for its file database and VDPOST for its tables.
// The board's file database has a rule of its own (post/), called the same way.
#pragma once

#include <cstdint>

#include "isam/status.h"

namespace common {

inline constexpr std::uint32_t kLockRetryWaitMilliseconds = 500;
inline constexpr std::uint8_t kMostLockRetries = 50;

// A retry rule, asked after each attempt of an engine call that is repeated until it succeeds.
class RetryRule {
 public:
  virtual ~RetryRule() = default;
  // True when the attempt with this outcome failed on a lock and is to be repeated (after the
  // rule's wait).
  virtual bool Retry(const isam::Status& outcome) = 0;
};

// Calls operation (an engine call returning its Status) until the rule answers that it is not to
// be repeated; the outcome of the last attempt.
template <typename Operation>
[[nodiscard]] isam::Status Repeat(RetryRule& rule, Operation&& operation) {
  isam::Status outcome;
  do {
    outcome = operation();
  } while (rule.Retry(outcome));
  return outcome;
}

class LockRetry : public RetryRule {
 public:
  // After an engine call, with its outcome: true when it failed on a lock and is to be repeated
  // (after the wait, through the screen layer, which only counts the time in tests). Any other
  // outcome starts the count again. The wait is a safe point: a stop requested before or during
  // it ends the run there (the refused call changed nothing).
  bool Retry(const isam::Status& outcome) override;
  std::uint8_t FailureCount() const { return failureCount_; }

 private:
  std::uint8_t failureCount_ = 0;
};

}  // namespace common
