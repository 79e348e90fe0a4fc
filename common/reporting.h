// The programs' common way of reporting: the pop-up message window, the fatal-error routine that
// records its message in VD.ERR and ends the run, VDSETUP.ERR for when the message window itself
// cannot be shown, and the progress log VD.LOG. Each file is opened, appended to and closed for
// every line, so it is complete after every line; a failing file operation ends the run with
// the run-time I/O failure report.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace common {

inline constexpr char kFatalErrorFile[] = "VD.ERR";
inline constexpr char kSetupErrorFile[] = "VDSETUP.ERR";
inline constexpr char kLogFile[] = "VD.LOG";

// Exit code of a run ended by FatalError or WriteSetupError: such a run ended on a failure.
inline constexpr int kFatalExitCode = 2;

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
// ReportError, then closes all tables (through the registered closer), clears the screen and ends
// the run.
[[noreturn]] void FatalError(std::string_view message);
// The same, with one more line on standard error at the very end (none when it is empty): the
// command that repairs a damaged table (repair_hint.h).
[[noreturn]] void FatalError(std::string_view message, std::string_view lastLine);

// For a run that must leave every file as it found it (a preview): from now on FatalError writes
// its message as one line on standard error only, with no VD.ERR line and no window.
void KeepFatalErrorsOffTheRecord();

// Appends the message to VD.LOG.
void LogLine(std::string_view message);

// A program that opens tables registers here how to close them all, so that FatalError can do so
// without this module knowing the program. Registering again replaces the closer; null removes it.
using TableCloser = void (*)();
void RegisterTableCloser(TableCloser closer);

}  // namespace common
