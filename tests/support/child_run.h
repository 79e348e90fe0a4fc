// Runs a piece of code that ends the process (fatal errors, I/O failures) in a forked child and
// hands back its exit code and what it wrote to standard output and standard error.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "tests/support/program_run.h"
#include "tests/support/temp_dir.h"

namespace testing_support {

template <typename Body>
ProgramRun RunInChild(Body body) {
  TempDir capture;
  const std::string outName = capture.File("stdout");
  const std::string errName = capture.File("stderr");
  std::fflush(stdout);
  std::fflush(stderr);
  const pid_t child = fork();
  if (child == 0) {
    if (std::freopen(outName.c_str(), "w", stdout) == nullptr) _exit(98);
    if (std::freopen(errName.c_str(), "w", stderr) == nullptr) _exit(98);
    body();
    std::fflush(stdout);
    std::fflush(stderr);
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ProgramRun result;
  if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  result.out = capture.Read("stdout");
  result.err = capture.Read("stderr");
  return result;
}

}  // namespace testing_support
