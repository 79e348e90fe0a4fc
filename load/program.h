// The VDLOAD run from start to end: options, Wildcat configuration, engine, VD.CFG, the VD file
// database, the import (or its preview) and the shut-down, to the outcome that main reports.
#pragma once

#include "common/outcome.h"
#include "load/command_line.h"

namespace load {

common::Outcome RunProgram(const Request& request);

}  // namespace load
