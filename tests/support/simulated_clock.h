// A simulated clock for tests of waits and retries: while it is installed, the monotonic clock
// stands still until the program waits, and every wait (a sleep, a wait for a stop request, a
// lock waited for) passes at once and moves the clock on by its whole length. Files and the
// wall clock are the real ones.
#pragma once

#include <cstdint>

#include "host/env.h"

namespace testing_support {

class SimulatedClock final : public host::EnvWrapper {
 public:
  // Installs itself around the current environment for its lifetime.
  SimulatedClock();
  ~SimulatedClock() override;
  SimulatedClock(const SimulatedClock&) = delete;
  SimulatedClock& operator=(const SimulatedClock&) = delete;

  // Simulated time since the clock was installed.
  std::int64_t ElapsedMilliseconds() const { return elapsed_ / 1000000; }
  // How many lock waits ran out without the lock (each one waited its whole time).
  int RefusedLockWaits() const { return refusedLockWaits_; }

  std::int64_t MonotonicNanoseconds() override { return start_ + elapsed_; }
  void SleepFor(std::int64_t nanoseconds) override;
  bool WaitForReadable(int descriptor, std::int64_t nanoseconds) override;
  // Nothing else in the process runs while it waits, so a lock refused at first stays refused
  // for the whole wait; the attempt at its end is the last.
  host::DosError LockRegionWithin(const host::FileHandle& file, std::uint64_t offset,
                                  std::uint64_t length, std::uint32_t milliseconds) override;

 private:
  host::Env* previous_;
  std::int64_t start_;
  std::int64_t elapsed_ = 0;
  int refusedLockWaits_ = 0;
};

}  // namespace testing_support
