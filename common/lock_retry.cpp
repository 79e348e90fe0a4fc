#include "common/lock_retry.h"

#include "common/reporting.h"
#include "screen/display.h"

namespace common {

bool LockRetry::Retry(const isam::Status& outcome) {
  if (outcome.ok() || outcome.errorClass() != isam::ErrorClass::kRetryLater) {
    failureCount_ = 0;
    return false;
  }
  ++failureCount_;
  screen::Delay(kLockRetryWaitMilliseconds);
  if (failureCount_ > kMostLockRetries) {
    FatalError("Could Not Lock the Database after 50 Tries");
  }
  return true;
}

}  // namespace common
