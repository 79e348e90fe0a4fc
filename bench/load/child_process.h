// Runs a program to its end and reports its exit status, wall time and peak memory.
#pragma once

#include <string>
#include <vector>

namespace bench_load {

struct ChildResult {
  int exitCode = -1;
  double seconds = 0;
  long maxResidentKilobytes = 0;
};

// Runs program with arguments in directory, standard input from inputFile (or /dev/null when
// empty), standard output and error to /dev/null; extra environment entries "NAME=VALUE".
ChildResult RunChild(const std::string& directory, const std::vector<std::string>& command,
                     const std::vector<std::string>& environment, const std::string& inputFile);

// Runs work in a child process and waits for it: what the work allocates never swells this
// process, whose resident size would otherwise count in the peak of every program started later.
bool RunInChild(void (*work)(const std::string&), const std::string& argument);

}  // namespace bench_load
