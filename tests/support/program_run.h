// Runs a built program (or any other) for an end-to-end test, in a directory and environment of
// the test's choosing, with standard input empty and both outputs captured: to its end, or step
// by step so that a test can wait for a line the program writes, or several at once.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/temp_dir.h"

namespace testing_support {

// How a run ended: a program run here, or a forked child (child_process.h).
struct ProgramRun {
  int exitCode = -1;  // -1 when it did not exit normally
  int signal = 0;     // the signal that ended it, 0 when it exited
  std::string out;
  std::string err;

  // As a shell reports it: the exit code, or 128 + the signal.
  int Status() const { return signal != 0 ? 128 + signal : exitCode; }
};

struct RunOptions {
  RunOptions(std::string program = "", std::vector<std::string> arguments = {})
      : program(std::move(program)), arguments(std::move(arguments)) {}

  // A program of build/bin by its name, a path (with a "/"), or else a program on the PATH.
  std::string program;
  std::vector<std::string> arguments;
  std::string directory;  // working directory; empty for the test's own
  // Variables set (or, with nullopt, removed) on top of the test's environment. WCNODEID and
  // VD_FAULT are always removed first, so that no setting of the test's leaks into the run.
  std::vector<std::pair<std::string, std::optional<std::string>>> environment;
  // Standard output is a pipe that nobody reads (its reader closed it before the program
  // started), so that every write to it fails as a write to a reader that went away.
  bool outputClosed = false;
  // Standard output is /dev/full, where every write fails as on a full disk.
  bool outputOnFullDisk = false;
  // Standard output is a pipe that nobody reads (a pager held, a supervisor that stopped
  // reading): once the program has filled it, every write to it blocks.
  bool outputNeverRead = false;
  // Runs the program as this user (with the group of the same number), so that a test run as
  // root can meet the permissions that bind every other user; unset: as the test runs.
  std::optional<uid_t> user;
};

ProgramRun RunProgram(const RunOptions& options);

// A program started with its standard output on a pipe; several may run at once.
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
  ProgramRun Finish();
  // Waits (up to `seconds`) until the program is blocked in a write to the descriptor; false when
  // it ended or the time ran out first.
  bool WaitUntilBlockedWriting(int descriptor, int seconds);
  // Finish, waiting at most that long for the end: a program still running then is killed
  // (SIGKILL), and nothing is returned.
  std::optional<ProgramRun> FinishWithin(int seconds);
  // Sends the program a signal.
  void Signal(int signalNumber);

 private:
  TempDir capture_;
  pid_t pid_ = -1;
  int outFd_ = -1;
  std::string errFile_;
  std::string out_;
  std::size_t scanned_ = 0;
};

}  // namespace testing_support
