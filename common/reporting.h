// The programs' common way of reporting: the end of a run (EndRun, which reports its outcome:
// a fatal error recorded in VD.ERR and shown in the pop-up message window), VDSETUP.ERR for when
// the message window itself cannot be shown, and the progress log VD.LOG. Each file is opened,
// appended to and closed for every line, so it is complete after every line; a failing file
// operation is the run-time I/O failure.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/outcome.h"

namespace common {

inline constexpr char kFatalErrorFile[] = "VD.ERR";
inline constexpr char kSetupErrorFile[] = "VDSETUP.ERR";
inline constexpr char kLogFile[] = "VD.LOG";

// The current local date and time as "MM/DD/YY hh:mm" (14 characters).
std::string StampNow();

// Appends the stamp, a space and the first 80 characters of the message to VDSETUP.ERR.
void AppendSetupError(std::string_view message);
// AppendSetupError, then the run ends.
[[noreturn]] void WriteSetupError(std::string_view message);

// Shows the message in the message window: for delayMilliseconds, or with delay 0 until a key is
// pressed (the key is consumed) or 30 seconds pass. Without a terminal the message is one line on
// standard error and nothing waits.
void ShowMessage(std::string_view message, std::uint16_t delayMilliseconds);

// Appends the message to VD.ERR and shows it; the run goes on.
void ReportError(std::string_view message);
// `main`'s last act: reports the outcome as its kind says and ends the process with its exit code.
// A fatal error is ReportError'ed (or, kept off the record, one line on standard error), all
// tables are closed (through the registered closer) and the screen is cleared; the exit handlers
// run before the process ends (tables closed, terminal restored), and a repair hint or a stop
// line is written after them, where it stays readable.
[[noreturn]] void EndRun(const Outcome& outcome);
// EndRun when the outcome failed; else returns. For code not yet handing its failures up.
void EndRunIfFailed(const Outcome& outcome);

// Appends the message to VD.LOG; a failure is a run-time I/O failure.
Outcome LogLine(std::string_view message);

// A program that opens tables registers here how to close them all, so that EndRun can do so on a
// fatal error without this module knowing the program. Registering again replaces the closer; null
// removes it.
using TableCloser = void (*)();
void RegisterTableCloser(TableCloser closer);

}  // namespace common
