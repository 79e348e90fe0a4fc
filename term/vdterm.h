// VDTERM: writes a QMODEM or PCPLUS script that types the names of a file list to a remote
// system, framed by a prologue and an epilogue copied from files in the script's directory.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace term {

inline constexpr char kVersion[] = "1.02";

// Runs the program on its arguments (without the program name) and returns its exit code; an
// I/O failure ends the process with the run-time failure report. clearScreen is called where
// the program clears the screen.
int RunVdterm(const std::vector<std::string>& arguments, const std::function<void()>& clearScreen);

}  // namespace term
