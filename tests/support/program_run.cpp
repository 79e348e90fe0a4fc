#include "tests/support/program_run.h"

#include <sys/wait.h>

#include <cstdlib>

namespace testing_support {

std::string WithOutputCaptured(const TempDir& dir, const std::string& commandLine,
                               const std::string& tag) {
  return commandLine + " >'" + dir.File(tag + ".out") + "' 2>'" + dir.File(tag + ".err") +
         "' </dev/null";
}

ProgramRun CollectRun(const TempDir& dir, int status, const std::string& tag) {
  ProgramRun run;
  if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
  run.out = dir.Read(tag + ".out");
  run.err = dir.Read(tag + ".err");
  return run;
}

ProgramRun RunCommand(const TempDir& dir, const std::string& commandLine, const std::string& tag) {
  return CollectRun(dir, std::system(WithOutputCaptured(dir, commandLine, tag).c_str()), tag);
}

}  // namespace testing_support
