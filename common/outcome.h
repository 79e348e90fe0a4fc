// How a program's run ended, handed up as a value from wherever it ended to `main`, which reports
// it and exits with its code (common::EndRun, reporting.h). Nothing below `main` ends the
// process: a function that can fail returns an Outcome, and its caller returns a failed one as
// it is.
#pragma once

#include <string>
#include <string_view>

#include "host/dos_error.h"
#include "host/io_error.h"

namespace common {

// Exit code of a run ended by a fatal error: such a run ended on a failure.
inline constexpr int kFatalExitCode = 2;

class [[nodiscard]] Outcome {
 public:
  enum class Kind {
    kDone,          // the run's work is over; exit code as the run chose
    kFatalError,    // VD.ERR line, message window, tables closed, screen cleared, exit 2
    kUsage,         // a line on standard error (none when empty), the usage exit code
    kRuntimeError,  // "Runtime error N at P." on standard output, exit N
    kStopped,       // a stop request taken: its line on standard error, exit 128 + the signal
    kReported,      // told where it happened, or in its last line on standard error; its code
  };

  // Done, exit code 0.
  Outcome() = default;
  static Outcome Done(int exitCode = 0);
  // repairHint is one more line on standard error at the very end (repair_hint.h); none when
  // empty.
  static Outcome FatalError(std::string message, std::string repairHint = {});
  static Outcome Usage(std::string line);
  static Outcome RuntimeError(host::IoError error, std::string place);
  static Outcome Stopped(std::string line);
  // A failure the program has told the operator of itself (VDPOST's error line on the board's
  // screen), or tells in lastLine, on standard error at the very end (none when empty).
  static Outcome Reported(int exitCode, std::string lastLine);

  // True for every kind but done: the caller hands it on as it is.
  bool Failed() const { return kind_ != Kind::kDone; }
  Kind kind() const { return kind_; }
  int ExitCode() const { return exitCode_; }
  // The fatal error's message, the usage, stop or last line, or the run-time error's place.
  const std::string& Message() const { return message_; }
  const std::string& RepairHint() const { return repairHint_; }
  host::IoError IoFailure() const { return ioFailure_; }

  // The same fatal error for a run that must leave every file as it found it (a preview): its
  // message is one line on standard error, with no VD.ERR line, no window and no clearing.
  Outcome KeptOffTheRecord() const;
  bool OffTheRecord() const { return offTheRecord_; }

 private:
  Kind kind_ = Kind::kDone;
  int exitCode_ = 0;
  std::string message_;
  std::string repairHint_;
  host::IoError ioFailure_ = host::IoError::kOk;
  bool offTheRecord_ = false;
};

// `main`'s last act in a program that shows no windows and writes no VD.ERR (vdterm, the tools):
// reports the outcome as common::EndRun (reporting.h) does, except that a fatal error is its
// message and its repair hint as lines on standard error, and exits with its code after the
// exit handlers.
[[noreturn]] void EndRunOnConsole(const Outcome& outcome);

// A safe point (host/stop.h): the stop, with the line of the run's stop routine, when one is
// requested; else done.
Outcome StopIfRequested();

// Done when the file operation succeeded, else the run-time I/O failure at place ("READ VD.CFG").
Outcome IoOutcome(host::IoError result, std::string_view place);
Outcome IoOutcome(host::DosError result, std::string_view place);

}  // namespace common
