// The VDLOAD run from start to end: options, Wildcat configuration, engine, VD.CFG, the VD file
// database, the import and the shut-down. Returns the exit code; fatal errors do not return.
#pragma once

#include <string>
#include <vector>

namespace load {

// arguments excludes the program name.
int RunProgram(const std::vector<std::string>& arguments);

}  // namespace load
