/*
 * Builds the values that say how a run ended and, for console programs, turns one into the end of
 * the process. Each factory sets the kind together with its exit code, and EndRunOnConsole picks
 * the report by that kind. StopIfRequested and IoOutcome translate host results into the same
 * type, so callers can pass any failure up unchanged.
 */
#include "common/outcome.h"

#include <utility>

#include "common/leading_options.h"
#include "host/runtime.h"
#include "host/stop.h"

namespace common {

Outcome Outcome::Done(int exitCode) {
  Outcome outcome;
  outcome.exitCode_ = exitCode;
  return outcome;
}

Outcome Outcome::FatalError(std::string message, std::string repairHint) {
  Outcome outcome;
  outcome.kind_ = Kind::kFatalError;
  outcome.exitCode_ = kFatalExitCode;
  outcome.message_ = std::move(message);
  outcome.repairHint_ = std::move(repairHint);
  return outcome;
}

Outcome Outcome::Usage(std::string line) {
  Outcome outcome;
  outcome.kind_ = Kind::kUsage;
  outcome.exitCode_ = kUsageExitCode;
  outcome.message_ = std::move(line);
  return outcome;
}

// The exit code is the error's number, and the message field carries only the place; the error
// itself is kept for the report.
Outcome Outcome::RuntimeError(host::IoError error, std::string place) {
  Outcome outcome;
  outcome.kind_ = Kind::kRuntimeError;
  outcome.exitCode_ = host::IoErrorNumber(error);
  outcome.message_ = std::move(place);
  outcome.ioFailure_ = error;
  return outcome;
}

Outcome Outcome::Stopped(std::string line) {
  Outcome outcome;
  outcome.kind_ = Kind::kStopped;
  // The exit code is asked for here, when the stop is taken, not when the run is reported.
  outcome.exitCode_ = host::StopExitCode();
  outcome.message_ = std::move(line);
  return outcome;
}

Outcome Outcome::Reported(int exitCode, std::string lastLine) {
  Outcome outcome;
  outcome.kind_ = Kind::kReported;
  outcome.exitCode_ = exitCode;
  outcome.message_ = std::move(lastLine);
  return outcome;
}

Outcome Outcome::KeptOffTheRecord() const {
  Outcome outcome = *this;
  // Only a fatal error gets the mark; any other kind comes back as an unmarked copy.
  outcome.offTheRecord_ = kind_ == Kind::kFatalError;
  return outcome;
}

void EndRunOnConsole(const Outcome& outcome) {
  // The cases have no break and rely on the host calls not returning; one that did would run on
  // into the next case.
  switch (outcome.kind()) {
    case Outcome::Kind::kDone:
      host::ExitProgram(outcome.ExitCode());
    case Outcome::Kind::kFatalError:
      host::WriteStandardErrorLine(outcome.Message());
      if (outcome.RepairHint().empty()) host::ExitProgram(outcome.ExitCode());
      host::ExitProgramSaying(outcome.ExitCode(), outcome.RepairHint());
    case Outcome::Kind::kUsage:
    case Outcome::Kind::kStopped:
    case Outcome::Kind::kReported:
      if (outcome.Message().empty()) host::ExitProgram(outcome.ExitCode());
      host::ExitProgramSaying(outcome.ExitCode(), outcome.Message());
    case Outcome::Kind::kRuntimeError:
      host::RuntimeError(outcome.IoFailure(), outcome.Message());
  }
  host::ExitProgram(outcome.ExitCode());
}

Outcome StopIfRequested() {
  // The test is on the optional, not on its text, so a stop with an empty line still ends the run.
  if (std::optional<std::string> line = host::TakeStopIfRequested()) {
    return Outcome::Stopped(std::move(*line));
  }
  return {};
}

Outcome IoOutcome(host::IoError result, std::string_view place) {
  if (result == host::IoError::kOk) return {};
  return Outcome::RuntimeError(result, std::string(place));
}

Outcome IoOutcome(host::DosError result, std::string_view place) {
  // The DOS error is translated first, so success is decided in one place, by the overload above.
  return IoOutcome(host::IoErrorOf(result), place);
}

}  // namespace common
