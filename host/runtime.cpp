#include "host/runtime.h"

#include <limits.h>
#include <poll.h>
#include <sys/random.h>
#include <unistd.h>

#include <algorithm>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "host/clock.h"
#include "host/dos_path.h"
#include "host/file.h"
#include "host/stop.h"

namespace host {
namespace {

std::vector<ExitHandler>& Handlers() {
  static std::vector<ExitHandler> handlers;
  return handlers;
}

ExitInterceptor& Interceptor() {
  static ExitInterceptor interceptor = nullptr;
  return interceptor;
}

void RunExitHandlers() {
  auto& handlers = Handlers();
  // A run that is only intercepted leaves the process to the next run, with its handlers.
  const std::vector<ExitHandler> registered = handlers;
  while (!handlers.empty()) {
    ExitHandler handler = handlers.back();
    handlers.pop_back();  // taken off first, so a handler that exits again does not rerun it
    handler();
  }
  if (Interceptor() != nullptr) handlers = registered;
}

[[noreturn]] void EndProcess(int code) {
  if (ExitInterceptor interceptor = Interceptor()) interceptor(code);
  std::exit(code);
}

// The directory of the path the program was started by (its first argument), when that path
// names a directory; a link to the program started by its own path lies elsewhere than the
// program it leads to.
std::optional<std::string> StartedFromDirectory() {
  std::FILE* stream = std::fopen("/proc/self/cmdline", "rb");
  if (stream == nullptr) return std::nullopt;
  std::string started;
  for (int c = std::fgetc(stream); c != EOF && c != '\0'; c = std::fgetc(stream)) {
    started.push_back(static_cast<char>(c));
  }
  std::fclose(stream);
  const auto slash = started.find_last_of('/');
  if (slash == std::string::npos) return std::nullopt;
  return slash == 0 ? std::string("/") : started.substr(0, slash);
}

}  // namespace

void RegisterExitHandler(ExitHandler handler) { Handlers().push_back(handler); }

void InterceptExit(ExitInterceptor interceptor) { Interceptor() = interceptor; }

void ExitProgram(int code) {
  RunExitHandlers();
  std::fflush(stdout);
  std::fflush(stderr);
  EndProcess(code);
}

void ExitProgramSaying(int code, std::string_view standardErrorLine) {
  RunExitHandlers();
  std::fflush(stdout);
  WriteStandardErrorLine(standardErrorLine);
  EndProcess(code);
}

void RuntimeError(IoError error, std::string_view place) {
  RunExitHandlers();
  const int number = IoErrorNumber(error);
  std::string line = "Runtime error " + std::to_string(number) + " at " + std::string(place) + ".";
  WriteStandardOutputLine(line);
  // The number means little to a sysop: what it means, and the file, follow on standard error.
  const std::size_t blank = place.find(' ');
  const std::string_view where = blank == std::string_view::npos ? place : place.substr(blank + 1);
  WriteStandardErrorLine(IoErrorWords(error) + ": " + std::string(where));
  std::fflush(stdout);
  EndProcess(number);
}

std::optional<std::string> GetEnvironment(std::string_view name) {
  const char* value = std::getenv(std::string(name).c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

std::uint32_t UnpredictableNumber() {
  std::uint32_t number = 0;
  if (::getrandom(&number, sizeof number, GRND_NONBLOCK) == sizeof number) return number;
  // Without the kernel's source: the process id and the clock, which differ between processes.
  struct timespec now {};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<std::uint32_t>(::getpid()) * 2654435761u ^
         static_cast<std::uint32_t>(now.tv_nsec) ^ static_cast<std::uint32_t>(now.tv_sec);
}

std::string ExecutableDirectory() {
  std::vector<char> buffer(4096);
  const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  if (length <= 0) return ".";
  std::string path(buffer.data(), static_cast<std::size_t>(length));
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::vector<std::string> SplitSearchPath(std::string_view path) {
  std::vector<std::string> entries;
  std::string current;
  for (std::size_t i = 0; i < path.size(); ++i) {
    const char c = path[i];
    const bool driveColon =
        c == ':' && current.size() == 1 && std::isalpha(static_cast<unsigned char>(current[0]));
    if ((c == ';' || c == ':') && !driveColon) {
      if (!current.empty()) entries.push_back(current);
      current.clear();
    } else {
      current.push_back(c);
    }
  }
  if (!current.empty()) entries.push_back(current);
  return entries;
}

SearchResult SearchFile(std::string_view name) {
  SearchResult result;
  result.name = std::string(name);
  auto tryName = [&result](const std::string& candidate) {
    std::string path;
    if (ResolveDosName(candidate, &path) != DosError::kOk || !FileExists(path)) return false;
    result.found = true;
    result.name = path;
    return true;
  };
  if (tryName(std::string(name))) return result;
  // The program's own directory: where it was started from, and where the program file is when
  // it was started through a link.
  if (const auto started = StartedFromDirectory()) {
    if (tryName(*started + "/" + std::string(name))) return result;
  }
  if (tryName(ExecutableDirectory() + "/" + std::string(name))) return result;
  if (auto path = GetEnvironment("PATH")) {
    for (const std::string& directory : SplitSearchPath(*path)) {
      const char last = directory.back();
      const std::string separator = (last == '\\' || last == '/') ? "" : "\\";
      if (tryName(directory + separator + std::string(name))) return result;
    }
  }
  return result;
}

namespace {

// The first loss of standard output's text; a terminal's failures never count (one that hung
// up has no reader left).
IoError standardOutputLoss = IoError::kOk;

bool StandardOutputWasTerminal() {
  static const bool terminal = StandardOutputIsTerminal();
  return terminal;
}

// Right after a write or flush of stdout: errno still holds the failing write's reason.
void NoteStandardOutputFailure() {
  if (std::ferror(stdout) == 0) return;
  const int failure = errno;
  std::clearerr(stdout);
  if (failure == EPIPE || standardOutputLoss != IoError::kOk || StandardOutputWasTerminal()) return;
  const DosError error = DosErrorFromErrno(failure);
  standardOutputLoss = error == DosError::kWriteFault ? IoError::kDiskWrite : IoErrorOf(error);
}

}  // namespace

void WriteStandardOutput(std::string_view text) {
  StandardOutputWasTerminal();
  std::fwrite(text.data(), 1, text.size(), stdout);
  NoteStandardOutputFailure();
}

void WriteStandardOutputLine(std::string_view line) {
  StandardOutputWasTerminal();
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  NoteStandardOutputFailure();
}

IoError StandardOutputLoss() {
  if (std::fflush(stdout) != 0) NoteStandardOutputFailure();
  return standardOutputLoss;
}

namespace {

std::int64_t lastProgressFlush = 0;

}  // namespace

void WriteProgressLine(std::string_view line) {
  WriteStandardOutputLine(line);
  const std::int64_t now = MonotonicMilliseconds();
  if (now - lastProgressFlush >= kProgressFlushMilliseconds) {
    std::fflush(stdout);
    lastProgressFlush = now;
  }
}

void FlushStandardOutput() { std::fflush(stdout); }

namespace {

// Once a stop is requested standard error's lines (the stop's own line among them) wait for the
// descriptor no longer than this: a reader that stalls gets none rather than hold the stop off.
constexpr std::int64_t kStopLineWaitMilliseconds = 500;

void WriteWithoutWaitingLong(int descriptor, std::string_view text) {
  const std::int64_t deadline = MonotonicMilliseconds() + kStopLineWaitMilliseconds;
  while (!text.empty()) {
    const std::int64_t left = deadline - MonotonicMilliseconds();
    pollfd ready{descriptor, POLLOUT, 0};
    const int polled = ::poll(&ready, 1, static_cast<int>(left > 0 ? left : 0));
    if (polled < 0 && errno == EINTR) continue;
    if (polled != 1 || (ready.revents & POLLOUT) == 0) return;
    // At most what a pipe with room takes without waiting.
    const ssize_t written =
        ::write(descriptor, text.data(), std::min<std::size_t>(text.size(), PIPE_BUF));
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(written));
  }
}

}  // namespace

void WriteStandardErrorLine(std::string_view line) {
  std::fflush(stdout);
  if (StopSignal() != 0) {
    std::fflush(stderr);
    WriteWithoutWaitingLong(STDERR_FILENO, std::string(line) + "\n");
    return;
  }
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
}

bool StandardOutputIsTerminal() { return ::isatty(STDOUT_FILENO) == 1; }
bool StandardInputIsTerminal() { return ::isatty(STDIN_FILENO) == 1; }

}  // namespace host
