// What the build knows about the suite: its version (for --version) and where the installed
// data files lie relative to the installed programs, so that a relocated installation still
// finds them.
#pragma once

#include <string>
#include <string_view>

namespace common {

// The suite's version, for example "1.0.0".
std::string_view SuiteVersion();

// The installed data directory (VDSETUP.HLP) as the build laid it out: the running program's
// directory joined with the data directory's path relative to the programs' directory.
std::string InstalledDataDirectory();

}  // namespace common
