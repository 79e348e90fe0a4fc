// RetryWildcat, VDPOST's rule for repeating an operation on the board's file database that
// another station's lock refused: 500 ms plus a pseudo-random 0 to 499 ms between attempts, with
// a counter shown at the top right of the screen. (The door's tables keep the door's rule,
// common/lock_retry.h.)
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "common/lock_retry.h"
#include "isam/status.h"
#include "screen/cells.h"

namespace post {

inline constexpr int kWildcatMostRetries = 50;
inline constexpr std::uint32_t kWildcatRetryWaitMilliseconds = 500;
inline constexpr std::uint32_t kWildcatRetryRandomMilliseconds = 500;  // drawn from 0 up to this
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
class WildcatRetry : public common::RetryRule {
 public:
  using LockFailure = std::function<common::Outcome(isam::Code code, const std::string& resource)>;

  // The rule gives up at the 51st consecutive conflict, with the failure lockFailure makes.
  explicit WildcatRetry(LockFailure lockFailure) : lockFailure_(std::move(lockFailure)) {}

  // Called after each attempt with its outcome: true to repeat it. The wait is a safe point for
  // a stop request, as the door's rule's is (common/lock_retry.h): GaveUp then answers the stop.
  bool Retry(const isam::Status& outcome) override;
  common::Outcome GaveUp() const override;

  void SetResourceName(std::string name) { resourceName_ = std::move(name); }
  const std::string& ResourceName() const { return resourceName_; }
  int RetryCount() const { return retryCount_; }
  bool RetryTextShown() const { return saved_.has_value(); }

 private:
  LockFailure lockFailure_;
  std::optional<isam::Code> gaveUpOn_;  // the conflict the rule gave up on
  common::Outcome stopped_;             // a stop taken in the wait
  std::string resourceName_;
  std::uint8_t retryCount_ = 0;
  std::optional<screen::SavedArea> saved_;  // the cells under the retry text while it is shown
  RetryRandom random_;
};

}  // namespace post
