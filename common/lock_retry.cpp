/*
 * Counts lock refusals in a row, waits after each one, and keeps in gaveUp_ the reason for ending
 * the repetition, which Repeat fetches once Retry has answered false.
 */
#include "common/lock_retry.h"

#include "screen/display.h"

namespace common {

bool LockRetry::Retry(const isam::Status& outcome) {
  gaveUp_ = {};
  if (outcome.ok() || outcome.errorClass() != isam::ErrorClass::kRetryLater) {
    failureCount_ = 0;
    return false;
  }
  ++failureCount_;
  screen::Delay(kLockRetryWaitMilliseconds);  // ends early on a stop request
  gaveUp_ = StopIfRequested();
  // A stop taken during the wait goes before the count's own failure.
  if (!gaveUp_.Failed() && failureCount_ > kMostLockRetries) {
    gaveUp_ = Outcome::FatalError("Could Not Lock the Database after 50 Tries");
  }
  return !gaveUp_.Failed();
}

Outcome LockRetry::GaveUp() const { return gaveUp_; }

}  // namespace common
