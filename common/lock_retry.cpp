#include "common/lock_retry.h"

#include "host/stop.h"
#include "screen/display.h"

namespace common {

bool LockRetry::Retry(const isam::Status& outcome) {
  gaveUp_ = false;
  if (outcome.ok() || outcome.errorClass() != isam::ErrorClass::kRetryLater) {
    failureCount_ = 0;
    return false;
  }
  ++failureCount_;
  screen::Delay(kLockRetryWaitMilliseconds);  // ends early on a stop request
  host::StopHereIfRequested();
  if (failureCount_ > kMostLockRetries) {
    gaveUp_ = true;
    return false;
  }
  return true;
}

Outcome LockRetry::GaveUp() const {
  if (!gaveUp_) return {};
  return Outcome::FatalError("Could Not Lock the Database after 50 Tries");
}

}  // namespace common
