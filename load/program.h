// The VDLOAD run from start to end: options, Wildcat configuration, engine, VD.CFG, the VD file
// database, the import (or its preview) and the shut-down. Returns the exit code; fatal errors do
// not return.
#pragma once

#include "load/command_line.h"

namespace load {

int RunProgram(const Request& request);

}  // namespace load
