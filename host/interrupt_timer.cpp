#include "host/interrupt_timer.h"

#include <signal.h>
#include <time.h>
#include <unistd.h>

namespace host {
namespace {

// The handler does nothing: the signal is there to interrupt the call (installed without
// SA_RESTART), and it arrives only while a timer is armed.
void Interrupted(int) {}

bool HandlerInstalled() {
  static const bool installed = [] {
    struct sigaction action {};
    action.sa_handler = &Interrupted;
    action.sa_flags = 0;
    sigemptyset(&action.sa_mask);
    return ::sigaction(SIGALRM, &action, nullptr) == 0;
  }();
  return installed;
}

}  // namespace

bool InterruptTimer::Arm(std::int64_t firstTickNanoseconds) {
  if (armed_ || !HandlerInstalled()) return false;
  // The signal goes to the thread that waits, not to whichever thread of the process the system
  // picks: only the waiting call is to be interrupted.
  struct sigevent event {};
  event.sigev_notify = SIGEV_THREAD_ID;
  event.sigev_signo = SIGALRM;
  event._sigev_un._tid = ::gettid();
  if (::timer_create(CLOCK_MONOTONIC, &event, &timer_) != 0) return false;
  // Periodic, so that a tick that comes between the caller's checks and its call is followed by
  // another one.
  constexpr long kTick = static_cast<long>(kTickMilliseconds) * 1000000L;
  const long first = firstTickNanoseconds > 0 && firstTickNanoseconds < kTick
                         ? static_cast<long>(firstTickNanoseconds)
                         : kTick;
  const struct itimerspec every {
    {0, kTick}, { 0, first }
  };
  if (::timer_settime(timer_, 0, &every, nullptr) != 0) {
    ::timer_delete(timer_);
    return false;
  }
  armed_ = true;
  return true;
}

void InterruptTimer::Disarm() {
  if (!armed_) return;
  ::timer_delete(timer_);
  armed_ = false;
}

}  // namespace host
