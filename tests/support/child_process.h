// Code run in forked children for the tests: code that ends the process (fatal errors, I/O
// failures) run to its end with its exit code and output handed back, and stations that run at
// the same time, coordinated by pipes that carry one-byte signals, so that every step waits for
// a real event and never for a guessed time.
#pragma once

#include <functional>
#include <memory>
#include <type_traits>

#include "tests/support/program_run.h"
#include "tests/support/temp_dir.h"

namespace testing_support {

class Pipe {
 public:
  Pipe();
  ~Pipe();
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;
  void Send(char signal = '.');
  // Blocks until a byte arrives; '\0' when every writer has gone.
  char Receive();

 private:
  int read_ = -1;
  int write_ = -1;
};

class ChildProcess {
 public:
  // Forks; the child runs body and leaves with its result as exit code (body never returns in
  // the child). With captureOutput its standard output and error are kept for Finish.
  explicit ChildProcess(const std::function<int()>& body, bool captureOutput = false);
  ChildProcess(ChildProcess&& other) noexcept;
  ChildProcess& operator=(ChildProcess&&) = delete;
  // A child still running when its object goes is killed.
  ~ChildProcess();

  // Waits for the child to end.
  ProgramRun Finish();
  // The exit code, or 128 + the signal that ended the child.
  int Wait() { return Finish().Status(); }

 private:
  int pid_ = -1;
  std::unique_ptr<TempDir> capture_;
};

inline constexpr int kKilledBySigkill = 128 + 9;

// Runs body (returning nothing, or its exit code) in a child to its end and hands back how the
// child ended and what it wrote; a body that returns leaves with 0, or with what it returned.
template <typename Body>
ProgramRun RunInChild(Body body) {
  return ChildProcess(
             [&body]() -> int {
               if constexpr (std::is_void_v<std::invoke_result_t<Body>>) {
                 body();
                 return 0;
               } else {
                 return body();
               }
             },
             /*captureOutput=*/true)
      .Finish();
}

}  // namespace testing_support
