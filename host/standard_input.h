// Line input from standard input, for tools that read a script from a pipe.
#pragma once

#include <string>

namespace host {

// The next line without its end (LF or CR LF); false at the end of input.
bool ReadStandardInputLine(std::string* line);

}  // namespace host
