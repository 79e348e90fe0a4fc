/*
 * Forks test children and collects how they ended, as one number for both normal exits and
 * signals. Children inherit the pipe ends through fork, so a Pipe has to exist before the
 * ChildProcess whose body uses it.
 */
#include "tests/isam_net/processes.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace isam::testing {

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
    ssize_t got = read(read_, &signal, 1);
    if (got == 1) return signal;
    if (got == 0) return '\0';
  }
}

ChildProcess::ChildProcess(const std::function<int()>& body) {
  // Output still buffered here would be copied into the child and printed twice.
  std::fflush(nullptr);
  pid_ = fork();
  if (pid_ == 0) {
    int result = body();
    std::fflush(nullptr);
    // _exit skips the exit handlers and static destructors inherited from the test program, which
    // is why the flush above is explicit. Only the low 8 bits of the result reach the parent.
    _exit(result);
  }
}

ChildProcess::~ChildProcess() {
  // A test that stops early still leaves no child running. Children already waited for or moved
  // from have -1 here and are skipped.
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    Wait();
  }
}

int ChildProcess::Wait() {
  if (pid_ <= 0) return -1;
  int status = 0;
  while (waitpid(pid_, &status, 0) < 0) {
  }
  // Forgetting the id makes a second Wait return -1 and keeps the destructor from signalling a
  // process that may have reused it.
  pid_ = -1;
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

int RunProgram(const std::vector<std::string>& arguments, std::string* output,
               const std::vector<std::string>& environment) {
  int ends[2];
  if (pipe(ends) != 0) return -1;
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(ends[1], 1);
    close(ends[0]);
    close(ends[1]);
    for (const auto& setting : environment) putenv(const_cast<char*>(setting.c_str()));
    std::vector<char*> argv;
    for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  // While the parent held this end open, the read loop would never see the end of the output.
  close(ends[1]);
  output->clear();
  char buffer[4096];
  // Output is drained before waiting, because a child blocked on a full pipe would never exit.
  for (ssize_t got; (got = read(ends[0], buffer, sizeof buffer)) != 0;) {
    if (got > 0) output->append(buffer, static_cast<std::size_t>(got));
  }
  close(ends[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace isam::testing
