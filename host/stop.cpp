#include "host/stop.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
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

// The console once a stop is requested. Its output is no data: a reader that keeps up still
// gets it all, but one that stalls (a pager held, a supervisor that stopped reading) holds the
// stop off for no more than the grace below. Then standard output and error, where they are a
// pipe or a socket, are turned to /dev/null, and a write blocked on them is interrupted by the
// timer's signal (installed without SA_RESTART, like the stop signals). A terminal is left as it
// is: it is put back through its own descriptor at exit.
constexpr long kConsoleGraceNanoseconds = 500L * 1000000L;
bool outputMayStall = false;
bool errorMayStall = false;
int nullDescriptor = -1;
timer_t consoleTimer{};
bool consoleTimerMade = false;
volatile sig_atomic_t consoleLetGo = 0;

bool MayStall(int descriptor) {
  struct stat info {};
  return ::fstat(descriptor, &info) == 0 && (S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode));
}

void LetGoOfConsole(int) {
  const int savedErrno = errno;
  consoleLetGo = 1;
  if (nullDescriptor >= 0) {
    if (outputMayStall) ::dup2(nullDescriptor, STDOUT_FILENO);
    if (errorMayStall) ::dup2(nullDescriptor, STDERR_FILENO);
  }
  errno = savedErrno;
}

void PrepareConsoleGrace() {
  outputMayStall = MayStall(STDOUT_FILENO);
  errorMayStall = MayStall(STDERR_FILENO);
  if ((!outputMayStall && !errorMayStall) || consoleTimerMade) return;
  if (nullDescriptor < 0) nullDescriptor = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (nullDescriptor < 0) return;
  const int timerSignal = SIGRTMIN;
  struct sigaction action {};
  action.sa_handler = &LetGoOfConsole;
  action.sa_flags = 0;  // no SA_RESTART: the blocked write gives up
  sigemptyset(&action.sa_mask);
  if (::sigaction(timerSignal, &action, nullptr) != 0) return;
  struct sigevent event {};
  event.sigev_notify = SIGEV_SIGNAL;
  event.sigev_signo = timerSignal;
  consoleTimerMade = ::timer_create(CLOCK_MONOTONIC, &event, &consoleTimer) == 0;
}

// In the signal handler: timer_settime may be called there.
void StartConsoleGrace() {
  if (!consoleTimerMade) return;
  const struct itimerspec once {
    {0, 0}, { 0, kConsoleGraceNanoseconds }
  };
  static_cast<void>(::timer_settime(consoleTimer, 0, &once, nullptr));
}

void OnStopSignal(int signalNumber) {
  const bool first = firstSignal == 0;
  NoteStopRequest(signalNumber);
  if (first) StartConsoleGrace();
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
  PrepareConsoleGrace();
  struct sigaction request {};
  request.sa_handler = &OnStopSignal;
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

bool ConsoleLetGo() { return consoleLetGo != 0; }

void SetStopRoutine(StopRoutine routine) { Routine() = std::move(routine); }

std::optional<std::string> TakeStopIfRequested() {
  if (!StopRequested() || !Routine()) return std::nullopt;
  acting = true;
  // Taken off first: a safe point reached while the routine closes things does not run it again.
  const StopRoutine routine = std::move(Routine());
  Routine() = nullptr;
  return routine();
}

void StopHereIfRequested() {
  if (const std::optional<std::string> line = TakeStopIfRequested()) {
    ExitProgramSaying(StopExitCode(), *line);
  }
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
