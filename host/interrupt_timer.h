// Time limits for the waits that the system offers only without one (a blocking region lock):
// while an InterruptTimer is armed, a blocking system call of this process returns with EINTR
// every few milliseconds, so that the caller can look at its deadline and at stop requests.
#pragma once

#include <time.h>

#include <cstdint>

namespace host {

class InterruptTimer {
 public:
  InterruptTimer() = default;
  InterruptTimer(const InterruptTimer&) = delete;
  InterruptTimer& operator=(const InterruptTimer&) = delete;
  ~InterruptTimer() { Disarm(); }

  // False when the system gives no timer: the caller then must not block. The timer interrupts
  // the calling thread only; its first tick comes after at most firstTickNanoseconds (a wait
  // shorter than one tick ends on time).
  [[nodiscard]] bool Arm(std::int64_t firstTickNanoseconds);
  void Disarm();

  // How often a blocking call is interrupted while the timer is armed.
  static constexpr std::uint32_t kTickMilliseconds = 5;

 private:
  timer_t timer_{};
  bool armed_ = false;
};

}  // namespace host
