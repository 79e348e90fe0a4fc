// The two rules by which VDPOST repeats an engine operation that another station's lock refused.
// The board's file database: 500 ms plus a pseudo-random 0 to 499 ms between attempts, with a
// counter shown at the top right of the screen; the door's tables: 500 ms, shown nowhere.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "common/lock_retry.h"
#include "isam/status.h"
#include "screen/cells.h"

namespace post {

inline constexpr int kMostLockRetries = 50;
inline constexpr std::uint32_t kLockRetryWaitMilliseconds = 500;
inline constexpr int kRetryTextRow = 1;
inline constexpr int kRetryTextColumn = 65;
inline constexpr std::uint8_t kRetryTextAttribute = 0x1F;

// The unseeded pseudo-random sequence of the retry waits: every run draws the same numbers.
class RetryRandom {
 public:
  // 0 to range - 1.
  std::uint32_t Next(std::uint32_t range);

 private:
  std::uint32_t seed_ = 0;
};

// RetryWildcat's state, shared by every repeated operation on the board's file database and the
// reads of the door's file catalogue.
class WildcatRetry {
 public:
  using LockFailure = std::function<void(isam::Code code, const std::string& resource)>;

  // lockFailure is called (and must not return) at the 51st consecutive conflict.
  explicit WildcatRetry(LockFailure lockFailure) : lockFailure_(std::move(lockFailure)) {}

  // Called after each attempt with its outcome: true to repeat it.
  bool Retry(const isam::Status& outcome);

  void SetResourceName(std::string name) { resourceName_ = std::move(name); }
  const std::string& ResourceName() const { return resourceName_; }
  int RetryCount() const { return retryCount_; }
  bool RetryTextShown() const { return saved_.has_value(); }

 private:
  LockFailure lockFailure_;
  std::string resourceName_;
  std::uint8_t retryCount_ = 0;
  std::optional<screen::SavedArea> saved_;  // the cells under the retry text while it is shown
  RetryRandom random_;
};

// RetryAfterLock: the door's rule for its own tables, shared with VDLOAD.
using VdRetry = common::LockRetry;

// Calls operation (an engine call returning its Status) until the retry rule answers that it is
// not to be repeated; the outcome of the last attempt.
template <typename Rule, typename Operation>
[[nodiscard]] isam::Status Repeat(Rule& rule, Operation&& operation) {
  isam::Status outcome;
  do {
    outcome = operation();
  } while (rule.Retry(outcome));
  return outcome;
}

}  // namespace post
