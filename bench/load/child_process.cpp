/*
 * Both functions fork, do the work in the child and block until it ends. RunChild replaces the
 * child with a program and takes that child's own resource usage from wait4, while RunInChild
 * calls a function in the forked copy and reports only whether it exited with 0.
 */
#include "bench/load/child_process.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

namespace bench_load {

ChildResult RunChild(const std::string& directory, const std::vector<std::string>& command,
                     const std::vector<std::string>& environment, const std::string& inputFile) {
  ChildResult result;
  auto start = std::chrono::steady_clock::now();
  pid_t child = ::fork();
  if (child == 0) {
    if (::chdir(directory.c_str()) != 0) ::_exit(126);
    // putenv keeps the pointer instead of copying, so the strings must live until execvp; the
    // caller's vector does.
    for (const std::string& entry : environment) ::putenv(const_cast<char*>(entry.c_str()));
    int input = ::open(inputFile.empty() ? "/dev/null" : inputFile.c_str(), O_RDONLY);
    int output = ::open("/dev/null", O_WRONLY);
    // Failed preparation exits with 126 and a failed execvp with 127.
    if (input < 0 || output < 0) ::_exit(126);
    ::dup2(input, 0);
    ::dup2(output, 1);
    ::dup2(output, 2);
    std::vector<char*> argv;
    for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  int status = 0;
  struct rusage usage {};
  ::wait4(child, &status, 0, &usage);
  result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // A child ended by a signal has no exit code and gives -1.
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.maxResidentKilobytes = usage.ru_maxrss;
  return result;
}

bool RunInChild(void (*work)(const std::string&), const std::string& argument) {
  pid_t child = ::fork();
  if (child == 0) {
    work(argument);
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace bench_load
