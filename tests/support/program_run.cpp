/*
 * Starts a program in a forked child, with its standard output on a pipe and its standard error in
 * a file, and collects both along with the way it ended. Exec is the child's side: it sets up
 * directory, user, environment, signals and descriptors, then becomes the program. The parent
 * keeps the process number and the read end; what it reads gathers in out_, so text met by
 * WaitForOutput is still in the result of Finish. Finish closes the pipe, reaps the child and
 * resets both members, which the other methods test before use.
 */
#include "tests/support/program_run.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "tests/support/file_reading.h"

namespace testing_support {

namespace {

// In the child: never returns.
[[noreturn]] void Exec(const RunOptions& options, int outFd, int errFd) {
  if (!options.directory.empty() && chdir(options.directory.c_str()) != 0) _exit(97);
  // Groups go before the user: once setuid has given up root, the other two calls would be
  // refused.
  if (options.user &&
      (setgroups(0, nullptr) != 0 || setgid(*options.user) != 0 || setuid(*options.user) != 0)) {
    _exit(95);
  }
  // Removed before the options are applied, so a test that names one of these variables still gets
  // its value.
  unsetenv("WCNODEID");
  unsetenv("VD_FAULT");
  for (const auto& [name, value] : options.environment) {
    if (value) {
      setenv(name.c_str(), value->c_str(), 1);
    } else {
      unsetenv(name.c_str());
    }
  }
  // The capturing descriptors are close-on-exec; only their copies as 1 and 2 reach the
  // program, so that a daemon it starts (tmux) cannot hold the pipe open after it ends.
  // Ignored and blocked signals would pass to the program: it starts as from a plain shell.
  for (int signalNumber : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE})
    signal(signalNumber, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  const int in = open("/dev/null", O_RDONLY | O_CLOEXEC);
  dup2(in, 0);
  if (options.outputClosed) {
    int unread[2];
    if (pipe(unread) != 0) _exit(96);
    close(unread[0]);
    outFd = unread[1];
  }
  if (options.outputOnFullDisk) outFd = open("/dev/full", O_WRONLY);
  if (options.outputNeverRead) {
    // The program inherits the read end too, so the pipe keeps a reader that never reads.
    int unread[2];
    if (pipe(unread) != 0) _exit(96);
    outFd = unread[1];
  }
  dup2(outFd, 1);
  dup2(errFd, 2);
  std::string path = options.program;
  const std::string built = std::string(VD_BIN_DIR) + "/" + options.program;
  // A bare name among the built programs becomes its full path; another bare name is left for
  // execvp to search on the PATH.
  if (path.find('/') == std::string::npos && std::filesystem::exists(built)) path = built;
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(path.c_str()));
  for (const std::string& argument : options.arguments) {
    argv.push_back(const_cast<char*>(argument.c_str()));
  }
  argv.push_back(nullptr);
  execvp(path.c_str(), argv.data());
  _exit(127);
}

}  // namespace

ProgramRun RunProgram(const RunOptions& options) { return RunningProgram(options).Finish(); }

RunningProgram::RunningProgram(const RunOptions& options) : errFile_(capture_.File("stderr")) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  // A file, not a second pipe: the program can fill it without blocking while the parent reads
  // only standard output.
  const int errFd = open(errFile_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  std::fflush(nullptr);
  pid_ = fork();
  if (pid_ == 0) Exec(options, fds[1], errFd);
  // Unless the parent drops its own write end, its reads never meet the end of the output.
  close(fds[1]);
  close(errFd);
  outFd_ = fds[0];
}

RunningProgram::~RunningProgram() {
  if (pid_ > 0) Finish();
}

bool RunningProgram::WaitForOutput(const std::string& text) {
  for (;;) {
    // The search covers all text since the last match, so a text split between two reads is found,
    // and a repeated call finds the next occurrence.
    const std::size_t found = out_.find(text, scanned_);
    if (found != std::string::npos) {
      scanned_ = found + text.size();
      return true;
    }
    char buffer[4096];
    const ssize_t got = outFd_ >= 0 ? read(outFd_, buffer, sizeof buffer) : 0;
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    out_.append(buffer, static_cast<std::size_t>(got));
  }
}

void RunningProgram::Signal(int signalNumber) {
  // With -1 for a finished program, kill would signal every process it may reach.
  if (pid_ > 0) kill(pid_, signalNumber);
}

bool RunningProgram::WaitUntilBlockedWriting(int descriptor, int seconds) {
  // The system call the process is in, as the kernel shows it: its number, then its arguments.
  char blocked[32];
  // For descriptor 1 on x86-64 this is "1 0x1 "; the closing space keeps 0x1 from matching 0x10.
  std::snprintf(blocked, sizeof blocked, "%d 0x%x ", static_cast<int>(SYS_write), descriptor);
  const std::string file = "/proc/" + std::to_string(pid_) + "/syscall";
  constexpr int kLookMilliseconds = 5;
  for (int waited = 0; waited < seconds * 1000; waited += kLookMilliseconds) {
    siginfo_t ended{};
    // WNOWAIT leaves an ended child unreaped, so that Finish can still collect its status.
    if (pid_ <= 0 ||
        waitid(P_PID, static_cast<id_t>(pid_), &ended, WEXITED | WNOHANG | WNOWAIT) != 0 ||
        ended.si_pid != 0) {
      return false;
    }
    if (ReadWholeFile(file).rfind(blocked, 0) == 0) return true;
    usleep(kLookMilliseconds * 1000);
  }
  return false;
}

std::optional<ProgramRun> RunningProgram::FinishWithin(int seconds) {
  if (pid_ > 0) {
    // The descriptor becomes readable when the process ends, which gives the wait a time limit
    // that waitpid lacks.
    const int process = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
    if (process < 0) throw std::runtime_error("pidfd_open failed");
    pollfd ended{process, POLLIN, 0};
    int ready = 0;
    do {
      ready = poll(&ended, 1, seconds * 1000);
    } while (ready < 0 && errno == EINTR);
    close(process);
    if (ready == 0) {
      kill(pid_, SIGKILL);
      Finish();
      return std::nullopt;
    }
  }
  return Finish();
}

ProgramRun RunningProgram::Finish() {
  ProgramRun result;
  if (outFd_ >= 0) {
    char buffer[4096];
    // Output is drained before waitpid: a program blocked on a full pipe would otherwise never
    // end.
    for (ssize_t got; (got = read(outFd_, buffer, sizeof buffer)) != 0;) {
      if (got > 0) out_.append(buffer, static_cast<std::size_t>(got));
      if (got < 0 && errno != EINTR) break;
    }
    close(outFd_);
    outFd_ = -1;
  }
  int status = 0;
  if (pid_ > 0) {
    while (waitpid(pid_, &status, 0) < 0) {
    }
  }
  pid_ = -1;
  if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  result.out = out_;
  result.err = ReadWholeFile(errFile_);
  return result;
}

}  // namespace testing_support
