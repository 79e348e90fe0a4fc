// How a vdusers command ends: its exit code and the line it leaves on standard error. Every
// step returns one up to main, which writes the line and exits with the code.
#pragma once

#include <string>
#include <utility>

namespace vdusers {

inline constexpr int kDone = 0;
inline constexpr int kRefused = 1;  // usage, no such account, a value that is refused
inline constexpr int kFailed = 2;   // the board or its table could not be read or changed

struct [[nodiscard]] Outcome {
  int exitCode = kDone;
  std::string message;  // for standard error; may hold several lines; empty for none

  static Outcome Done() { return {}; }
  static Outcome Refused(std::string message) { return {kRefused, std::move(message)}; }
  static Outcome Failed(std::string message) { return {kFailed, std::move(message)}; }
  bool ok() const { return exitCode == kDone; }
};

}  // namespace vdusers
