// Runs a built program through the shell for an end-to-end test: standard input from /dev/null,
// standard output and standard error into files in the test's temporary directory, and hands
// back the exit code and both texts.
#pragma once

#include <string>

#include "tests/support/temp_dir.h"

namespace testing_support {

// How a run ended: a program run here, or a forked child (child_run.h).
struct ProgramRun {
  int exitCode = -1;  // -1 when the program did not exit normally
  std::string out;
  std::string err;
};

// The command line with its output sent to <tag>.out and <tag>.err in the directory, for a caller
// that composes several runs into one shell line.
std::string WithOutputCaptured(const TempDir& dir, const std::string& commandLine,
                               const std::string& tag);

// The run's exit code (from a std::system status) and what it wrote to <tag>.out and <tag>.err.
ProgramRun CollectRun(const TempDir& dir, int status, const std::string& tag);

// Runs the command line with its output captured under the tag and collects the result.
ProgramRun RunCommand(const TempDir& dir, const std::string& commandLine,
                      const std::string& tag = "run");

}  // namespace testing_support
