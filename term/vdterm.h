// VDTERM: writes a QMODEM or PCPLUS script that types the names of a file list to a remote
// system, framed by a prologue and an epilogue copied from files in the script's directory.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "common/outcome.h"

namespace term {

inline constexpr char kVersion[] = "1.02";

// Runs the program on its arguments (without the program name) to the outcome that main reports:
// done with exit code 0, or 2 for a missing configuration; the usage; an I/O failure (the script
// is left as far as it was written). clearScreen is called where the program clears the screen.
common::Outcome RunVdterm(const std::vector<std::string>& arguments,
                          const std::function<void()>& clearScreen);

}  // namespace term
