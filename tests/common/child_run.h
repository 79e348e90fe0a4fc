// Runs a piece of code that ends the process (fatal errors, I/O failures) in a forked child and
// hands back its exit code and what it wrote to standard output and standard error.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/temp_dir.h"

namespace common_testing {

struct ChildResult {
  int exitCode = -1;  // -1 when the child did not exit normally
  std::string out;
  std::string err;
};

template <typename Body>
ChildResult RunInChild(Body body) {
  testing_support::TempDir capture;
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
  ChildResult result;
  if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  result.out = capture.Read("stdout");
  result.err = capture.Read("stderr");
  return result;
}

}  // namespace common_testing
