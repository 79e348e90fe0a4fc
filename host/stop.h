// Stop requests. SIGINT, SIGTERM, SIGHUP and SIGQUIT ask the program to stop: the handlers only
// note the first request, wake whatever waits and start the console's grace (ConsoleLetGo), and
// the program acts on it at its next safe point, never inside an engine operation or a unit of
// its work, through its normal exit path.
// SIGPIPE is ignored: the console is not a file, and a reader that went away ends no run.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace host {

// The first thing every program does. A stop signal that the parent had ignored (nohup) stays
// ignored. Installed without SA_RESTART, so that a console write blocked on a stalled pipe or
// terminal gives up rather than holding the stop off.
void InstallStopHandlers();

// True from the first stop request until the program starts acting on it.
bool StopRequested();
// The signal of the first request, 0 while none has come; later requests change nothing.
int StopSignal();
// "SIGINT", "SIGTERM", "SIGHUP", "SIGQUIT", "SIGPIPE"; "signal N" for any other.
std::string SignalName(int signalNumber);
// The exit code of a run ended by a stop request: 128 + the signal number, as a shell reports
// a program the signal ended.
int StopExitCode();

// Waits up to the time given and answers true, or ends as soon as a stop is requested (at once
// when one is pending) and answers false. A request made just before the wait still ends it.
// Once the program acts on the request the wait is a plain one again, so that shutting down
// is never cut short.
[[nodiscard]] bool WaitUnlessStopRequested(std::uint32_t milliseconds);
// A descriptor that turns readable at the first stop request, for waits that also watch other
// descriptors (the terminal's keys); -1 before InstallStopHandlers.
int StopWakeDescriptor();
// Console output is not data: a stop request gives a pipe or socket on standard output or error
// half a second to take what is written, after which both are turned to /dev/null (a write
// blocked on them gives up) and nothing written to them blocks the stop any more. True from
// then on.
bool ConsoleLetGo();

// What the program does on a stop at a safe point: closes what it holds (tables, files) and
// returns the one line to write on standard error. The program replaces it as its run goes on
// (start-up, work, end).
using StopRoutine = std::function<std::string()>;
void SetStopRoutine(StopRoutine routine);

// "PROGRAM: stopped by SIGNAME", the start of every program's stop line.
std::string StoppedBy(std::string_view program);

// A safe point. With a stop requested and a routine set: the routine runs, then the exit
// handlers (the terminal is put back), then its line goes to standard error and the program
// exits with StopExitCode(). Otherwise returns at once.
void StopHereIfRequested();
// The same safe point for a program that hands its end up as a value: with a stop requested and
// a routine set, the routine runs and its line comes back, for the caller to hand up to `main`,
// which ends the run with StopExitCode() after the exit handlers, the line last. Otherwise
// nullopt.
std::optional<std::string> TakeStopIfRequested();

// For tests: a request noted as the handler notes one, and back to none.
void RequestStopForTesting(int signalNumber);
void ResetStopForTesting();

}  // namespace host
