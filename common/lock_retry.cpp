/*
 * Decides for Repeat whether an engine call goes again, counting lock refusals in a row.
 */
#include "common/lock_retry.h"

#include "common/reporting.h"
#include "host/stop.h"
#include "screen/display.h"

namespace common {

bool LockRetry::Retry(const isam::Status& outcome) {
  if (outcome.ok() || outcome.errorClass() != isam::ErrorClass::kRetryLater) {
    failureCount_ = 0;
    return false;
  }
  ++failureCount_;
  screen::Delay(kLockRetryWaitMilliseconds);  // ends early on a stop request
  host::StopHereIfRequested();
  // Tested after the wait, so the 51st refusal still waits before the run ends.
  if (failureCount_ > kMostLockRetries) {
    FatalError("Could Not Lock the Database after 50 Tries");
  }
  return true;
}

}  // namespace common
