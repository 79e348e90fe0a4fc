#include "host/stop.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "host/clock.h"
#include "host/env.h"
#include "host/runtime.h"

namespace host {
namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// Written by the handler only; the handler blocks the other stop signals while it runs, so two
// requests never race for the first place.
volatile sig_atomic_t firstSignal = 0;
// The self-pipe: one byte per request makes the read end readable for good (it is never
// drained while the program runs), so no wait can miss a request made just before it began.
int wakeRead = -1;
int wakeWrite = -1;
// Set by the program when it starts acting on the request: from then on waits are plain ones.
bool acting = false;

StopRoutine& Routine() {
  static StopRoutine routine;
  return routine;
}

void NoteStopRequest(int signalNumber) {
  const int savedErrno = errno;
  if (firstSignal == 0) firstSignal = signalNumber;
  if (wakeWrite >= 0) {
    const char byte = 1;
    // A full pipe is readable already.
    static_cast<void>(!::write(wakeWrite, &byte, 1));
  }
  errno = savedErrno;
}

void OpenWakePipe() {
  if (wakeRead >= 0) return;
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return;  // waits then only see the flag
  wakeRead = ends[0];
  wakeWrite = ends[1];
}

}  // namespace

void InstallStopHandlers() {
  OpenWakePipe();
  struct sigaction request {};
  request.sa_handler = &NoteStopRequest;
  request.sa_flags = 0;  // no SA_RESTART
  sigemptyset(&request.sa_mask);
  for (int signalNumber : kStopSignals) sigaddset(&request.sa_mask, signalNumber);
  for (int signalNumber : kStopSignals) {
    struct sigaction previous {};
    if (::sigaction(signalNumber, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) {
      continue;
    }
    ::sigaction(signalNumber, &request, nullptr);
  }
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGPIPE, &ignore, nullptr);
}

bool StopRequested() { return firstSignal != 0 && !acting; }

int StopSignal() { return firstSignal; }

std::string SignalName(int signalNumber) {
  switch (signalNumber) {
    case SIGINT:
      return "SIGINT";
    case SIGTERM:
      return "SIGTERM";
    case SIGHUP:
      return "SIGHUP";
    case SIGQUIT:
      return "SIGQUIT";
    case SIGPIPE:
      return "SIGPIPE";
    default:
      return "signal " + std::to_string(signalNumber);
  }
}

int StopExitCode() { return 128 + firstSignal; }

std::string StoppedBy(std::string_view program) {
  return std::string(program) + ": stopped by " + SignalName(firstSignal);
}

bool WaitUnlessStopRequested(std::uint32_t milliseconds) {
  if (StopRequested()) return false;
  FlushStandardOutput();
  if (acting || wakeRead < 0) {
    DelayMilliseconds(milliseconds);
    return !StopRequested();
  }
  Env& env = CurrentEnv();
  const std::int64_t deadline =
      env.MonotonicNanoseconds() + static_cast<std::int64_t>(milliseconds) * 1000000LL;
  for (;;) {
    if (StopRequested()) return false;
    const std::int64_t left = deadline - env.MonotonicNanoseconds();
    if (left <= 0) return true;
    // Readable, interrupted or timed out: the loop's tests above decide.
    static_cast<void>(env.WaitForReadable(wakeRead, left));
  }
}

int StopWakeDescriptor() { return wakeRead; }

void SetStopRoutine(StopRoutine routine) { Routine() = std::move(routine); }

void StopHereIfRequested() {
  if (!StopRequested() || !Routine()) return;
  acting = true;
  // Taken off first: a safe point reached while the routine closes things does not run it again.
  const StopRoutine routine = std::move(Routine());
  Routine() = nullptr;
  const std::string line = routine();
  ExitProgramSaying(StopExitCode(), line);
}

void RequestStopForTesting(int signalNumber) {
  OpenWakePipe();
  NoteStopRequest(signalNumber);
}

void ResetStopForTesting() {
  firstSignal = 0;
  acting = false;
  Routine() = nullptr;
  if (wakeRead >= 0) {
    char buffer[64];
    while (::read(wakeRead, buffer, sizeof buffer) > 0) {
    }
  }
}

}  // namespace host
