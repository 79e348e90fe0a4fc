// vdsetup without a screen: shows, gets and sets the settings of the configuration file, and
// exports and imports its ASCII form, for scripts and cron. Data goes to standard output,
// messages to standard error; no terminal is needed or touched.
#pragma once

#include "setup/command_line.h"

namespace setup {

inline constexpr int kDoneExitCode = 0;
inline constexpr int kRefusedExitCode = 1;      // a usage mistake, an unknown key, a refused value
inline constexpr int kFileFailureExitCode = 2;  // a file that could not be read or written

// Carries out a request for anything but the editor; returns the exit code.
[[nodiscard]] int RunWithoutScreen(const Request& request);

// Says a message on standard error, after the program's name.
void SayProblem(std::string_view message);

}  // namespace setup
