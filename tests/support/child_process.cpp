/*
 * Runs a function in a forked child and gathers its exit code or signal, with a pipe class for
 * one-byte signals between processes. The child never leaves the ChildProcess constructor; the
 * parent keeps its pid until Finish reaps it and sets it to -1, so the destructor then has nothing
 * to kill. Captured output travels through two files in a temporary directory.
 */
#include "tests/support/child_process.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace testing_support {

Pipe::Pipe() {
  int ends[2];
  if (pipe(ends) != 0) std::abort();
  read_ = ends[0];
  write_ = ends[1];
}

Pipe::~Pipe() {
  close(read_);
  close(write_);
}

void Pipe::Send(char signal) {
  while (write(write_, &signal, 1) != 1) {
  }
}

char Pipe::Receive() {
  char signal = 0;
  for (;;) {
    const ssize_t got = read(read_, &signal, 1);
    if (got == 1) return signal;
    if (got == 0) return '\0';
  }
}

ChildProcess::ChildProcess(const std::function<int()>& body, bool captureOutput) {
  if (captureOutput) capture_ = std::make_unique<TempDir>();
  // Text still buffered at the fork would otherwise be written by both processes.
  std::fflush(nullptr);
  pid_ = fork();
  if (pid_ == 0) {
    if (capture_ != nullptr) {
      if (std::freopen(capture_->File("stdout").c_str(), "w", stdout) == nullptr) _exit(98);
      if (std::freopen(capture_->File("stderr").c_str(), "w", stderr) == nullptr) _exit(98);
    }
    const int result = body();
    std::fflush(nullptr);
    // _exit runs no exit handlers or static destructors, hence the flush just before it.
    _exit(result);
  }
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)), capture_(std::move(other.capture_)) {}

ChildProcess::~ChildProcess() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    Finish();
  }
}

ProgramRun ChildProcess::Finish() {
  ProgramRun result;
  if (pid_ <= 0) return result;
  int status = 0;
  while (waitpid(pid_, &status, 0) < 0) {
  }
  pid_ = -1;
  if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  if (capture_ != nullptr) {
    result.out = capture_->Read("stdout");
    result.err = capture_->Read("stderr");
  }
  return result;
}

}  // namespace testing_support
