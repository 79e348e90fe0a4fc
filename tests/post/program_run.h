// Runs the built vdpost (or another program of build/bin) in a directory with a chosen
// environment, with standard input empty and standard output and error captured, either to the
// end or step by step through a pipe so that a test can wait for a line the program writes.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/temp_dir.h"

namespace post_testing {

struct RunOptions {
  std::string program = "vdpost";  // a file of build/bin
  std::string directory;           // working directory
  std::vector<std::string> arguments;
  // Variables set (or, with nullopt, removed) on top of the test's environment. WCNODEID and
  // VD_FAULT are always removed first.
  std::vector<std::pair<std::string, std::optional<std::string>>> environment;
};

struct RunResult {
  int exitCode = -1;  // -1 when the program did not exit normally
  std::string out;
  std::string err;
};

RunResult RunProgram(const RunOptions& options);

// A program started with its standard output on a pipe.
class RunningProgram {
 public:
  explicit RunningProgram(const RunOptions& options);
  ~RunningProgram();
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;

  // Reads standard output until a line containing text has arrived; false at the end of the
  // output without it.
  bool WaitForOutput(const std::string& text);
  // Reads the rest of the output and waits for the program to end.
  RunResult Finish();

 private:
  testing_support::TempDir capture_;
  pid_t pid_ = -1;
  int outFd_ = -1;
  std::string errFile_;
  std::string out_;
  std::size_t scanned_ = 0;
};

}  // namespace post_testing
