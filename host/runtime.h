// Process-level services: the run-time I/O failure report, orderly exit with cleanup handlers
// (open tables closed, terminal restored), the executable's directory, the environment and the
// file search of the current directory, the program's directory and PATH.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/dos_error.h"
#include "host/io_error.h"

namespace host {

// Handlers run (last registered first) before the process exits through ExitProgram,
// ExitProgramSaying or RuntimeError. Each runs at most once.
using ExitHandler = void (*)();
void RegisterExitHandler(ExitHandler handler);

// For running a program's code inside a process that outlives the run (the fuzz targets): once
// set, the end of a run through ExitProgram, ExitProgramSaying or RuntimeError calls the
// interceptor with the exit code, after the exit handlers (which stay registered for the next
// run), instead of ending the process. The interceptor must not return: it throws, and the code
// that started the run catches. Null ends processes again.
using ExitInterceptor = void (*)(int code);
void InterceptExit(ExitInterceptor interceptor);

[[noreturn]] void ExitProgram(int code);
// ExitProgram with a last line on standard error, written once the handlers have run (so after
// the terminal is back, where it stays readable).
[[noreturn]] void ExitProgramSaying(int code, std::string_view standardErrorLine);

// Writes "Runtime error N at P." to standard output and what N means, with the file of P
// ("access denied: VD.ERR" for "APPEND VD.ERR"), to standard error; runs the exit handlers,
// exits with N.
[[noreturn]] void RuntimeError(IoError error, std::string_view place);

// Ends the run through RuntimeError when the operation failed.
inline void CheckIo(IoError result, std::string_view place) {
  if (result != IoError::kOk) RuntimeError(result, place);
}
inline void CheckIo(DosError result, std::string_view place) { CheckIo(IoErrorOf(result), place); }

std::optional<std::string> GetEnvironment(std::string_view name);

// A number that no other process, on this machine or another node, is likely to draw at the same
// time: for names of scratch files that must not collide.
std::uint32_t UnpredictableNumber();

// Directory of the running executable, without a trailing slash.
std::string ExecutableDirectory();

struct SearchResult {
  bool found = false;
  std::string name;  // host path of the hit, or the unchanged name
};
// Current directory, then the executable's directory (the one it was started from, then, when
// started through a link, the program file's own), then each PATH entry (split at ';' and ':');
// directories never count as hits.
SearchResult SearchFile(std::string_view name);

// Splits a PATH value at ';' and ':' (a ':' right after a single drive letter at the start of an
// entry belongs to it); empty entries are dropped.
std::vector<std::string> SplitSearchPath(std::string_view path);

void WriteStandardOutputLine(std::string_view line);
// A line for whoever watches the console when it is not a terminal (progress as it happens). It
// goes into standard output's buffer, which goes out when it is full, once
// kProgressFlushMilliseconds have passed since it last went out, before every wait of the
// program (DelayMilliseconds, WaitUnlessStopRequested), before every line on standard error,
// and at exit (ExitProgram, a stop, a fatal error or a run-time error): every line is written,
// in order, in a few large writes.
void WriteProgressLine(std::string_view line);
inline constexpr int kProgressFlushMilliseconds = 50;
void FlushStandardOutput();
// Standard output goes out first, so that the two streams keep their order on one console.
void WriteStandardErrorLine(std::string_view line);
void WriteStandardOutput(std::string_view text);
// Flushes standard output and tells whether text written to it was lost for another reason
// than a reader that went away (who stopped reading on purpose): a redirection to a full disk
// or a failing device. The console is not a file, so a loss never ends a run; only a program
// whose listing is its result (vdisam list, vdsetup --show) reports it, at its end.
[[nodiscard]] IoError StandardOutputLoss();
bool StandardOutputIsTerminal();
bool StandardInputIsTerminal();

}  // namespace host
