#include "post/wildcat_retry.h"

#include "screen/display.h"

namespace post {

std::uint32_t RetryRandom::Next(std::uint32_t range) {
  // A linear congruential generator over 32 bits, the high bits scaled into the range.
  seed_ = seed_ * 134775813u + 1u;
  return static_cast<std::uint32_t>((std::uint64_t{seed_} * range) >> 32);
}

bool WildcatRetry::Retry(const isam::Status& outcome) {
  gaveUpOn_.reset();
  stopped_ = {};
  if (outcome.ok() || outcome.errorClass() != isam::ErrorClass::kRetryLater) {
    retryCount_ = 0;
    if (saved_) {
      screen::RestoreArea(*saved_);
      saved_.reset();
    }
    return false;
  }
  if (retryCount_ >= kWildcatMostRetries) {
    gaveUpOn_ = outcome.code();
    return false;
  }
  if (!saved_) {
    saved_ = screen::SaveArea(
        screen::Rect{kRetryTextColumn, kRetryTextRow, screen::kColumns, kRetryTextRow});
  }
  screen::WriteAt(kRetryTextRow, kRetryTextColumn, "Lock retry #" + std::to_string(retryCount_),
                  kRetryTextAttribute);
  ++retryCount_;
  // Ends early on a stop request, which is taken here: the refused call changed nothing.
  screen::Delay(kWildcatRetryWaitMilliseconds + random_.Next(kWildcatRetryRandomMilliseconds));
  stopped_ = common::StopIfRequested();
  return !stopped_.Failed();
}

common::Outcome WildcatRetry::GaveUp() const {
  if (stopped_.Failed()) return stopped_;
  if (!gaveUpOn_) return {};
  return lockFailure_(*gaveUpOn_, resourceName_);
}

}  // namespace post
