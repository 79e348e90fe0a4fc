// A failure that ends a vdfiles run: the lines to write on standard error, each starting with
// "vdfiles: " (the last one may name the repair of a damaged table), and the exit code. Every step
// that can fail returns one, and the commands hand it up to main, which writes it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "common/outcome.h"

namespace vdfiles {

inline constexpr int kExitDone = 0;
inline constexpr int kExitRefused = 1;  // usage, refusal, nothing matched, findings of a check
inline constexpr int kExitFailed = 2;

struct Problem {
  std::vector<std::string> lines;
  int exitCode = kExitFailed;
  // A run ended from a wait (a stop taken while another node's lock was waited for): when it
  // failed, it is what the run ends with, in place of the lines and the exit code.
  common::Outcome ended;

  // A problem of one line; the text goes after "vdfiles: ".
  static Problem Failed(const std::string& text) {
    return Problem{{"vdfiles: " + text}, kExitFailed, {}};
  }
  static Problem Refused(const std::string& text) {
    return Problem{{"vdfiles: " + text}, kExitRefused, {}};
  }
  static Problem Ended(common::Outcome outcome) { return Problem{{}, kExitFailed, outcome}; }
};

// Nothing when the step succeeded (functions that return one are [[nodiscard]]).
using MaybeProblem = std::optional<Problem>;

// Writes the lines on standard error and answers the exit code; a problem that carries the
// run's end ends the run with it, as every tool's main does.
int Report(const Problem& problem);

}  // namespace vdfiles
