/*
 * Hands a failed outcome to EndRunOnConsole first; otherwise writes the lines and returns the exit
 * code.
 */
#include "tools/vdfiles/problem.h"

#include "host/runtime.h"

namespace vdfiles {

int Report(const Problem& problem) {
  if (problem.ended.Failed()) common::EndRunOnConsole(problem.ended);
  for (const std::string& line : problem.lines) host::WriteStandardErrorLine(line);
  return problem.exitCode;
}

}  // namespace vdfiles
