// The door's rule for an engine call that another node's lock refused: wait 500 ms and call
// again, and give up with a fatal error ("Could Not Lock the Database after 50 Tries") at the
// 51st refusal in a row. VDLOAD keeps to it for its file database and VDPOST for its tables.
// The board's file database has a rule of its own (post/), called the same way.
#pragma once

#include <cstdint>

#include "common/outcome.h"
#include "common/reporting.h"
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
  // After Retry answered false: the failure that ends the run when the rule gave up on the
  // refusals; done when it did not.
  virtual Outcome GaveUp() const { return {}; }
};

// Calls operation (an engine call returning its Status) until the rule answers that it is not to
// be repeated; *last holds the status of the last attempt. The rule's failure when it gave up.
template <typename Operation>
[[nodiscard]] Outcome Repeat(RetryRule& rule, Operation&& operation, isam::Status* last) {
  do {
    *last = operation();
  } while (rule.Retry(*last));
  return rule.GaveUp();
}

class LockRetry : public RetryRule {
 public:
  // After an engine call, with its outcome: true when it failed on a lock and is to be repeated
  // (after the wait, through the screen layer, which only counts the time in tests). Any other
  // outcome starts the count again. The wait is a safe point: a stop requested before or during
  // it ends the repetition, and GaveUp answers the stop (the refused call changed nothing).
  bool Retry(const isam::Status& outcome) override;
  Outcome GaveUp() const override;
  std::uint8_t FailureCount() const { return failureCount_; }

 private:
  std::uint8_t failureCount_ = 0;
  Outcome gaveUp_;
};

}  // namespace common
