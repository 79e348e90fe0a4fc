// Separate processes for the multi-station tests: a child runs a function and exits with its
// result; pipes carry one-byte signals between parent and children, so that every step waits for
// a real event and never for a guessed time.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace isam::testing {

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
  // Forks; the child runs body and leaves with its result as exit code (never returns).
  explicit ChildProcess(const std::function<int()>& body);
  ChildProcess(ChildProcess&& other) noexcept : pid_(other.pid_) { other.pid_ = -1; }
  ~ChildProcess();
  // The exit code, or 128 + the signal that ended the child.
  int Wait();

 private:
  int pid_ = -1;
};

constexpr int kKilledBySigkill = 128 + 9;

// Runs a program with arguments (and NAME=VALUE settings added to its environment); returns its
// exit code, or 128 + the signal that ended it, and collects its standard output.
int RunProgram(const std::vector<std::string>& arguments, std::string* output,
               const std::vector<std::string>& environment = {});

}  // namespace isam::testing
