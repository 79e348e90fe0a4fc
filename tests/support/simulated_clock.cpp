/*
 * Replaces the current environment with one whose monotonic time is a real starting value plus the
 * waits asked for so far. Sleeps, waits for input and lock waits all advance it through SleepFor,
 * without real delay.
 */
#include "tests/support/simulated_clock.h"

#include <poll.h>

#include "host/stop.h"

namespace testing_support {

SimulatedClock::SimulatedClock()
    : host::EnvWrapper(host::CurrentEnv()),
      previous_(&host::CurrentEnv()),
      start_(previous_->MonotonicNanoseconds()) {
  host::SetCurrentEnv(this);
}

// Clocks that are nested must go in reverse order, since each puts back the environment it found.
SimulatedClock::~SimulatedClock() { host::SetCurrentEnv(previous_); }

void SimulatedClock::SleepFor(std::int64_t nanoseconds) {
  if (nanoseconds > 0) elapsed_ += nanoseconds;
}

bool SimulatedClock::WaitForReadable(int descriptor, std::int64_t nanoseconds) {
  // A zero timeout only looks: input already there costs no simulated time.
  pollfd ready{descriptor, POLLIN, 0};
  if (::poll(&ready, 1, 0) > 0) return true;
  SleepFor(nanoseconds);
  return false;
}

host::DosError SimulatedClock::LockRegionWithin(const host::FileHandle& file, std::uint64_t offset,
                                                std::uint64_t length, std::uint32_t milliseconds) {
  const host::DosError first = Target().LockRegion(file, offset, length);
  // Only a refused lock is worth waiting for; other outcomes return with the clock unmoved.
  if (first != host::DosError::kLockViolation || milliseconds == 0 || host::StopRequested()) {
    return first;
  }
  SleepFor(static_cast<std::int64_t>(milliseconds) * 1000000LL);
  const host::DosError last = Target().LockRegion(file, offset, length);
  if (last == host::DosError::kLockViolation) ++refusedLockWaits_;
  return last;
}

}  // namespace testing_support
