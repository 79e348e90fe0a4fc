/*
 * Starts a program in a child process and collects its exit code, standard output and standard
 * error. Both ways of running share Exec, which sets directory, environment and descriptors in the
 * child before replacing it. RunProgram captures both streams in temporary files and reads them
 * once the child has ended. RunningProgram puts standard output on a pipe instead: WaitForOutput
 * reads it as it arrives, and Finish must follow to drain it and collect the child, which the
 * destructor does if the caller has not.
 */
#include "tests/post/program_run.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace post_testing {

namespace {

std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}


// In the child: never returns.
[[noreturn]] void Exec(const RunOptions& options, int outFd, int errFd) {
  // Failures in the child leave through _exit, so it never runs the test program's exit handlers;
  // 97 means the directory and 96 the program could not be entered.
  if (chdir(options.directory.c_str()) != 0) _exit(97);
  // Removed before the caller's list is applied, so a test can still set either one.
  unsetenv("WCNODEID");
  unsetenv("VD_FAULT");
  for (const auto& [name, value] : options.environment) {
    if (value) {
      setenv(name.c_str(), value->c_str(), 1);
    } else {
      unsetenv(name.c_str());
    }
  }
  const int in = open("/dev/null", O_RDONLY);
  dup2(in, 0);
  dup2(outFd, 1);
  dup2(errFd, 2);
  // Used after the change of directory, so a relative VD_BIN_DIR would be looked up from there.
  const std::string path = std::string(VD_BIN_DIR) + "/" + options.program;
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(path.c_str()));
  for (const std::string& argument : options.arguments) {
    argv.push_back(const_cast<char*>(argument.c_str()));
  }
  argv.push_back(nullptr);
  execv(path.c_str(), argv.data());
  _exit(96);
}

int ExitCodeOf(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }

}  // namespace

RunResult RunProgram(const RunOptions& options) {
  testing_support::TempDir capture;
  const std::string outName = capture.File("stdout");
  const std::string errName = capture.File("stderr");
  const int outFd = open(outName.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const int errFd = open(errName.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) Exec(options, outFd, errFd);
  close(outFd);
  close(errFd);
  int status = 0;
  waitpid(pid, &status, 0);
  return RunResult{ExitCodeOf(status), ReadWhole(outName), ReadWhole(errName)};
}

RunningProgram::RunningProgram(const RunOptions& options) : errFile_(capture_.File("stderr")) {
  int fds[2];
  if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
  const int errFd = open(errFile_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::fflush(nullptr);
  pid_ = fork();
  if (pid_ == 0) {
    close(fds[0]);
    Exec(options, fds[1], errFd);
  }
  // While the parent held a write end, read would never report the end of the output.
  close(fds[1]);
  close(errFd);
  outFd_ = fds[0];
}

RunningProgram::~RunningProgram() {
  if (pid_ > 0) Finish();
}

bool RunningProgram::WaitForOutput(const std::string& text) {
  for (;;) {
    // The search resumes after the last match, so successive calls must ask for texts in the order
    // they are written. A text split between two reads is still found, because scanned_ moves only
    // on a match.
    const std::size_t found = out_.find(text, scanned_);
    if (found != std::string::npos) {
      scanned_ = found + text.size();
      return true;
    }
    char buffer[4096];
    const ssize_t got = outFd_ >= 0 ? read(outFd_, buffer, sizeof buffer) : 0;
    if (got <= 0) return false;
    out_.append(buffer, static_cast<std::size_t>(got));
  }
}

RunResult RunningProgram::Finish() {
  RunResult result;
  if (outFd_ >= 0) {
    char buffer[4096];
    ssize_t got = 0;
    // Drained before waiting: a child blocked on a full pipe would never end.
    while ((got = read(outFd_, buffer, sizeof buffer)) > 0) {
      out_.append(buffer, static_cast<std::size_t>(got));
    }
    close(outFd_);
    outFd_ = -1;
  }
  int status = 0;
  if (pid_ > 0) waitpid(pid_, &status, 0);
  pid_ = -1;
  result.exitCode = ExitCodeOf(status);
  result.out = out_;
  result.err = ReadWhole(errFile_);
  return result;
}

}  // namespace post_testing
