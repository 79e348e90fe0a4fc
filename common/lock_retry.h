// The door's rule for an engine call that another node's lock refused: wait 500 ms and call
// again, and end the run through FatalError ("Could Not Lock the Database after 50 Tries") at
// the 51st refusal in a row. VDLOAD keeps to it for its file database and VDPOST for its tables.
// The board's file database has a rule of its own (post/), called the same way.
#pragma once

#include <cstdint>

#include "isam/engine.h"

namespace common {

inline constexpr std::uint32_t kLockRetryWaitMilliseconds = 500;
inline constexpr std::uint8_t kMostLockRetries = 50;

// A retry rule, asked after each attempt of an engine call that is repeated until it succeeds.
class RetryRule {
 public:
  virtual ~RetryRule() = default;
  // True when the last attempt failed on a lock and is to be repeated (after the rule's wait).
  virtual bool Retry() = 0;
};

// Calls operation until the rule answers that it is not to be repeated.
template <typename Operation>
void Repeat(RetryRule& rule, Operation&& operation) {
  do {
    operation();
  } while (rule.Retry());
}

class LockRetry : public RetryRule {
 public:
  explicit LockRetry(isam::Engine* engine) : engine_(engine) {}
  explicit LockRetry(isam::Engine& engine) : engine_(&engine) {}

  // After an engine call: true when it failed on a lock and is to be repeated (after the wait,
  // through the screen layer, which only counts the time in tests). Any other outcome starts the
  // count again.
  bool Retry() override;
  std::uint8_t FailureCount() const { return failureCount_; }

 private:
  isam::Engine* engine_;
  std::uint8_t failureCount_ = 0;
};

}  // namespace common
