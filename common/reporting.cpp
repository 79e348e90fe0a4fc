#include "common/reporting.h"

#include <cstdio>

#include "common/message_window.h"
#include "common/text_trim.h"
#include "host/clock.h"
#include "host/runtime.h"
#include "host/text_file.h"

namespace common {
namespace {

// Messages are strings of the DOS programs: at most 255 characters.
constexpr std::size_t kMessageCapacity = 255;
constexpr std::size_t kSetupErrorMessageLength = 80;

TableCloser& RegisteredCloser() {
  static TableCloser closer = nullptr;
  return closer;
}

// Opens the file for appending (creating it), writes one line and closes it; a failure is an
// I/O failure of the run.
Outcome AppendLine(const char* fileName, std::string_view line) {
  const std::string name(fileName);
  // Names and texts from the board's files reach these lines; a control character among them
  // would act on whoever reads the file at a terminal.
  const std::string text = ControlsShownAsQuestionMarks(line.substr(0, kMessageCapacity));
  host::TextWriter writer;
  if (Outcome opened = IoOutcome(host::TextWriter::Append(name, &writer), "APPEND " + name);
      opened.Failed()) {
    return opened;
  }
  if (Outcome written = IoOutcome(writer.WriteLine(text), "WRITE " + name); written.Failed()) {
    return written;
  }
  return IoOutcome(writer.Close(), "CLOSE " + name);
}

}  // namespace

std::string StampNow() {
  const host::LocalTime now = host::Now();
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%02d/%02d/%02d %02d:%02d", now.month % 100, now.day % 100,
                now.year % 100, now.hour % 100, now.minute % 100);
  return stamp;
}

void AppendSetupError(std::string_view message) {
  EndRunIfFailed(
      AppendLine(kSetupErrorFile,
                 StampNow() + " " + std::string(message.substr(0, kSetupErrorMessageLength))));
}

void WriteSetupError(std::string_view message) {
  AppendSetupError(message);
  host::ExitProgram(kFatalExitCode);
}

void ShowMessage(std::string_view message, std::uint16_t delayMilliseconds) {
  if (!ShowMessageWindow(message.substr(0, kMessageCapacity), delayMilliseconds)) {
    WriteSetupError("Can't Init the DispOK window, Probably not enough Memory");
  }
}

void ReportError(std::string_view message) {
  // VD.ERR is written and closed before the window shows, so the line survives whatever the
  // operator does while the message is up.
  if (Outcome recorded = AppendLine(kFatalErrorFile, message); recorded.Failed()) {
    // The file's own failure must not hide the message of the failure that ends the run.
    host::WriteStandardErrorLine(message.substr(0, kMessageCapacity));
    EndRun(recorded);
  }
  ShowMessage(message, 0);
}

namespace {

[[noreturn]] void EndRunOnFatalError(const Outcome& failure) {
  const bool offTheRecord = failure.OffTheRecord();
  if (offTheRecord) {
    host::WriteStandardErrorLine(std::string_view(failure.Message()).substr(0, kMessageCapacity));
  } else {
    ReportError(failure.Message());
  }
  if (TableCloser closer = RegisteredCloser()) closer();
  if (!offTheRecord) ClearScreenForExit();
  if (failure.RepairHint().empty()) host::ExitProgram(failure.ExitCode());
  host::ExitProgramSaying(failure.ExitCode(), failure.RepairHint());
}

}  // namespace

void EndRun(const Outcome& outcome) {
  if (outcome.kind() == Outcome::Kind::kFatalError) EndRunOnFatalError(outcome);
  EndRunOnConsole(outcome);
}

void EndRunIfFailed(const Outcome& outcome) {
  if (outcome.Failed()) EndRun(outcome);
}

Outcome LogLine(std::string_view message) { return AppendLine(kLogFile, message); }

void RegisterTableCloser(TableCloser closer) { RegisteredCloser() = closer; }

}  // namespace common
